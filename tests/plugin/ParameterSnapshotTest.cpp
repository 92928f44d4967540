#include <gtest/gtest.h>

#include "model/ParameterTable.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorInspector.h"

#include <array>
#include <cstring>

using namespace Sunderix;

namespace
{
/** Per-input parameters that reach the engines by another way than their settings, each with
    where it goes instead.
*/
struct Elsewhere
{
    ParameterKey key;
    const char* reason;
};

const Elsewhere reachTheEnginesElsewhere[] = {
    {ParameterKey::hpEnabled, "the sidechain conditioners, through ParameterSnapshot::applyFilters"},
    {ParameterKey::hpFreq, "the sidechain conditioners, through ParameterSnapshot::applyFilters"},
    {ParameterKey::hpSlope, "the sidechain conditioners, through ParameterSnapshot::applyFilters"},
    {ParameterKey::lpEnabled, "the sidechain conditioners, through ParameterSnapshot::applyFilters"},
    {ParameterKey::lpFreq, "the sidechain conditioners, through ParameterSnapshot::applyFilters"},
    {ParameterKey::lpSlope, "the sidechain conditioners, through ParameterSnapshot::applyFilters"},
    {ParameterKey::inputAbsoluteZero, "nowhere: the table keeps it for hosts and sessions only"},
};

bool reachesTheEnginesElsewhere (ParameterKey key)
{
    for (const auto& other : reachTheEnginesElsewhere)
        if (other.key == key)
            return true;

    return false;
}

/** The bytes of the one settings object the snapshot keeps: taken twice, they differ exactly
    where a field was written with another value in between.
*/
std::array<unsigned char, sizeof (InputSettings)> bytesOf (const InputSettings& settings)
{
    std::array<unsigned char, sizeof (InputSettings)> bytes;
    std::memcpy (bytes.data(), &settings, bytes.size());
    return bytes;
}

void processSilentBlock (SunderixTest::ProcessorHarness& harness)
{
    harness.render (SunderixTest::constant (512, 0.0f), SunderixTest::constant (512, 0.0f), {}, {512});
}
} // namespace

// A value the snapshot forgets to follow stays, for both engines, at what it was when the
// processor was prepared: every per-input parameter moved between two blocks must reach the
// settings the engines are configured with.
TEST (ParameterSnapshot, EveryPerInputParameterMovedBetweenBlocksReachesTheSettingsTheEnginesTake)
{
    for (const auto& row : parameterTable())
    {
        if (!row.perInput || reachesTheEnginesElsewhere (row.key))
            continue;

        SCOPED_TRACE (row.parameterID().toStdString());
        SunderixTest::ProcessorHarness harness;
        // The release division counts only while the release follows the host's tempo.
        harness.playHead.setTempo (120.0);
        harness.processor.getParameterReferences().setPlain (ParameterKey::releaseSyncEnabled, row.key == ParameterKey::releaseSyncDivision ? 1.0f : 0.0f);
        harness.prepare (48000.0, 512);
        processSilentBlock (harness);

        const auto before = bytesOf (ProcessorInspector::inputSettings (harness.processor));
        auto& parameter = harness.processor.getParameterReferences().parameter (row.key);
        parameter.setValueNotifyingHost (parameter.getValue() < 0.5f ? 0.9f : 0.1f);
        processSilentBlock (harness);

        EXPECT_TRUE (bytesOf (ProcessorInspector::inputSettings (harness.processor)) != before) << row.parameterID() << ": moving it between blocks changed nothing the engines are given. List it in "
                                                                                                << "inputSettingsFields (engine/InputSettings.h) beside its field, "
                                                                                                << "or list it in reachTheEnginesElsewhere with where it goes instead.";
    }
}
