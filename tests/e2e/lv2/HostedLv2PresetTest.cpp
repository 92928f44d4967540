// The LV2 preset bundle, as an LV2 host sees it through lilv: a folder holding the built
// Sunderix.lv2 and Sunderix-presets.lv2 (or the folder SUNDERIX_LV2_PATH names, such as the one
// unpacked from the Debian package), the presets listed for the plug-in and each one applied with
// lilv's state API to an instance of the built plug-in.

#include <gtest/gtest.h>

#include "presets/Lv2PresetBundle.h"
#include "presets/Lv2StateHost.h"
#include "presets/PresetBank.h"
#include "tests/support/SessionValues.h"

#include <lv2/presets/presets.h>

#include <map>
#include <memory>

using Sunderix::Lv2StateHost;
using Sunderix::PresetBank;
namespace Lv2PresetBundle = Sunderix::Lv2PresetBundle;

namespace
{
// SUNDERIX_LV2URI comes from the build; lilv looks the plug-in up by it, and Lv2PresetBundle takes
// it when it makes preset URIs and files.
const juce::String pluginUri{SUNDERIX_LV2URI};

/** The folder the host searches: SUNDERIX_LV2_PATH when set, otherwise a fresh folder that links
    the two bundles of the build tree, so that nothing else installed on the machine is seen.
*/
class Lv2Folder
{
public:
    Lv2Folder()
    {
        // An empty variable counts as unset; a set one is used as it stands, with no links made
        // and nothing deleted afterwards.
        if (const auto path = juce::SystemStats::getEnvironmentVariable ("SUNDERIX_LV2_PATH", {}); path.isNotEmpty())
        {
            folder = juce::File (path);
            return;
        }

        // The TemporaryFile only supplies a unique path; the folder is created at that path and
        // removed by the destructor.
        staging = std::make_unique<juce::TemporaryFile> ("lv2");
        folder = staging->getFile();
        folder.createDirectory();

        // Each bundle is linked under its own file name, and the true replaces any existing link
        // of that name, so the host sees the plug-in and its presets side by side.
        for (const auto* bundle : {SUNDERIX_LV2_BUNDLE, SUNDERIX_LV2_PRESET_BUNDLE})
            juce::File (bundle).createSymbolicLink (folder.getChildFile (juce::File (bundle).getFileName()), true);
    }

    ~Lv2Folder()
    {
        // Only a staged folder is deleted, and deleteRecursively(false) does not follow the links,
        // so the bundles in the build tree stay.
        if (staging != nullptr)
            folder.deleteRecursively (false);
    }

    juce::String getPath() const { return folder.getFullPathName(); }

private:
    // Null when the folder came from the environment; its presence is what marks the folder as
    // ours to delete.
    std::unique_ptr<juce::TemporaryFile> staging;
    juce::File folder;
};

using NodePointer = std::unique_ptr<LilvNode, decltype (&lilv_node_free)>;

NodePointer uriNode (LilvWorld* world, const char* uri)
{
    // The node is freed with lilv_node_free when the pointer goes out of scope.
    return {lilv_new_uri (world, uri), &lilv_node_free};
}

juce::String stringOf (LilvWorld* world, const LilvNode* subject, const char* predicateUri)
{
    const auto predicate = uriNode (world, predicateUri);
    // With a null object, lilv_world_get returns a node holding the first value of the predicate,
    // or null when the subject has none.
    const NodePointer value (lilv_world_get (world, subject, predicate.get(), nullptr), &lilv_node_free);
    // A missing label or comment comes back as an empty string, so it fails the tests' comparisons
    // instead of crashing them.
    return value != nullptr ? juce::String::fromUTF8 (lilv_node_as_string (value.get())) : juce::String();
}

/** Every preset the plug-in's bundles offer, by label, as a host's preset menu lists them. */
std::map<juce::String, juce::String> presetUrisByLabel (Lv2StateHost& host)
{
    auto* world = host.getWorld();
    const auto presetClass = uriNode (world, LV2_PRESETS__Preset);
    // The collection returned holds the resources of the preset class that are related to the
    // plug-in, and is freed below once the labels are read.
    auto* presets = lilv_plugin_get_related (host.getPlugin(), presetClass.get());
    std::map<juce::String, juce::String> uris;

    LILV_FOREACH (nodes, i, presets)
    {
        const auto* preset = lilv_nodes_get (presets, i);
        // The preset's description is loaded before its label is read.
        lilv_world_load_resource (world, preset);
        // The map is keyed by label, so two presets with the same label leave one entry and the
        // listed count falls short.
        uris[stringOf (world, preset, LILV_NS_RDFS "label")] = lilv_node_as_uri (preset);
    }

    lilv_nodes_free (presets);
    return uris;
}

/** Applies a preset as an LV2 host does: lilv reads its state and hands it to the instance. */
void applyState (Lv2StateHost& host, const LilvState* state)
{
    lilv_state_restore (state, host.getInstance(), nullptr, nullptr, 0, host.getFeatures());
}

std::unique_ptr<juce::XmlElement> sessionOf (const juce::String& stateString)
{
    juce::MemoryBlock block;

    // Text that is not base64 gives null here rather than an empty document.
    if (!block.fromBase64Encoding (stateString))
        return nullptr;

    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}
} // namespace

TEST (HostedLv2Presets, ThePlugInListsDefaultAndTheFactoryBankWithTheirDescriptions)
{
    const Lv2Folder folder;
    Lv2StateHost host (folder.getPath(), pluginUri);
    ASSERT_EQ (host.getError(), "");

    const auto uris = presetUrisByLabel (host);
    // listed follows the map's key order and is not sorted again, so expected is sorted to match
    // that order.
    juce::StringArray expected{"Default"}, listed;
    expected.addArray (PresetBank::getFactoryNames());

    for (const auto& [label, uri] : uris)
        listed.add (label);

    expected.sort (false);
    EXPECT_EQ (listed, expected);
    // With one Default preset, this fixes the factory bank at eight presets.
    EXPECT_EQ (listed.size(), 9);

    for (const auto& preset : PresetBank::getFactoryPresets())
    {
        ASSERT_EQ (uris.count (preset.name), 1u) << preset.name;
        const auto node = uriNode (host.getWorld(), uris.at (preset.name).toRawUTF8());
        EXPECT_EQ (stringOf (host.getWorld(), node.get(), LILV_NS_RDFS "comment"), preset.description) << preset.name;
    }
}

TEST (HostedLv2Presets, EachPresetLeavesTheInstanceSavingExactlyItsSession)
{
    const Lv2Folder folder;
    Lv2StateHost host (folder.getPath(), pluginUri);
    ASSERT_EQ (host.getError(), "");

    // The fresh session is taken before any preset is applied; each expected document is built
    // from it, so whatever a preset leaves over from the one before counts as a difference.
    const auto fresh = sessionOf (host.saveStateString());
    ASSERT_NE (fresh, nullptr);
    const auto uris = presetUrisByLabel (host);

    // One instance goes through the bank forwards and back, as a user browsing presets does:
    // each preset must replace everything the one before set, a spectral shape included.
    auto order = PresetBank::getFactoryPresets();
    // With presets A, B, C the order becomes A, B, C, C, B, A.
    const auto reversed = std::vector<PresetBank::Preset> (order.rbegin(), order.rend());
    order.insert (order.end(), reversed.begin(), reversed.end());

    for (const auto& preset : order)
    {
        ASSERT_EQ (uris.count (preset.name), 1u) << preset.name;
        const auto node = uriNode (host.getWorld(), uris.at (preset.name).toRawUTF8());
        // lilv builds the state from the preset's data already loaded into the world, giving null
        // if it finds none.
        auto* state = lilv_state_new_from_world (host.getWorld(), host.getMap(), node.get());
        ASSERT_NE (state, nullptr) << preset.name;
        applyState (host, state);
        lilv_state_free (state);

        juce::String error;
        const auto expected = PresetBank::makeSessionDocument (preset, *fresh, error);
        ASSERT_NE (expected, nullptr) << error;
        const auto restored = sessionOf (host.saveStateString());
        ASSERT_NE (restored, nullptr) << preset.name;

        EXPECT_EQ (SunderixTest::sessionValues (*restored), SunderixTest::sessionValues (*expected)) << preset.name;
    }
}

TEST (HostedLv2Presets, APresetWithADamagedStateStringLeavesTheInstanceUnchanged)
{
    const Lv2Folder folder;
    Lv2StateHost host (folder.getPath(), pluginUri);
    ASSERT_EQ (host.getError(), "");

    // The instance starts from a factory preset, so that "unchanged" is not the fresh state
    // that a failed restore might also fall back to.
    const auto& genuine = PresetBank::getFactoryPresets().back();
    const auto uris = presetUrisByLabel (host);
    ASSERT_EQ (uris.count (genuine.name), 1u);
    const auto genuineNode = uriNode (host.getWorld(), uris.at (genuine.name).toRawUTF8());
    auto* genuineState = lilv_state_new_from_world (host.getWorld(), host.getMap(), genuineNode.get());
    ASSERT_NE (genuineState, nullptr);
    applyState (host, genuineState);
    lilv_state_free (genuineState);
    const auto before = host.saveStateString();
    ASSERT_NE (sessionOf (before), nullptr);

    juce::MemoryBlock otherDocument;
    // Well-formed JUCE binary XML whose root is another element, so it decodes and has to be
    // refused on its content.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SomeOtherPlugin"), otherDocument);

    // One scratch file, rewritten for each damage in turn.
    const juce::TemporaryFile ttl ("ttl");
    const std::pair<const char*, juce::String> damages[]{
        {"cut in half", before.substring (0, before.length() / 2)},
        {"emptied", ""},
        {"not base64 at all", "this is no saved state"},
        {"another document", otherDocument.toBase64Encoding()},
    };

    for (const auto& [damage, stateString] : damages)
    {
        const Lv2PresetBundle::Entry entry{"Damaged", "A state string " + juce::String (damage), stateString};
        // The subject is the URI that Lv2PresetBundle gives the entry, so lilv finds the state
        // described in the written file.
        const auto subject = uriNode (host.getWorld(), Lv2PresetBundle::presetUri (pluginUri, entry.name).toRawUTF8());
        ASSERT_TRUE (ttl.getFile().replaceWithText (Lv2PresetBundle::presetTtl (pluginUri, entry))) << damage;
        auto* state = lilv_state_new_from_file (host.getWorld(), host.getMap(), subject.get(), ttl.getFile().getFullPathName().toRawUTF8());
        ASSERT_NE (state, nullptr) << damage;
        // Exactly one property, the damaged string, must come through from the file, so the
        // restore is really handed the damage and does not just receive nothing.
        ASSERT_EQ (lilv_state_get_num_properties (state), 1u) << damage;
        applyState (host, state);
        lilv_state_free (state);

        // The saved state string must match the earlier one character for character.
        EXPECT_EQ (host.saveStateString(), before) << damage;
    }
}

TEST (HostedLv2Presets, NamesAndDescriptionsReachTheHostExactlyWhateverTheyHold)
{
    // Names and descriptions with quotes, backslash sequences, line breaks, a tab, multi-byte
    // UTF-8 and control characters, all of which the written Turtle must carry through unchanged.
    const juce::String tricky[]{
        "Plain",
        "Say \"duck\"",
        "Back\\slash \\n not a newline",
        "Two\nlines\r\nand\ta tab",
        juce::String::fromUTF8 ("Fl\xc3\xbc"
                                "chtig \xe2\x80\x94 \xe3\x83\x80\xe3\x83\x83\xe3\x82\xad\xe3\x83\xb3\xe3\x82\xb0"),
        juce::String ("Bell ") + juce::String::charToString (0x07) + " and DEL " + juce::String::charToString (0x7f),
    };

    const juce::TemporaryFile scratch ("lv2");
    const auto bundle = scratch.getFile().getChildFile ("Tricky-presets.lv2");
    std::vector<Lv2PresetBundle::Entry> entries;

    for (int i = 0; i < (int) std::size (tricky); ++i)
        entries.push_back ({"Preset " + juce::String (i) + " " + tricky[i], "About " + tricky[i], "0.A"});

    juce::String error;
    ASSERT_TRUE (Lv2PresetBundle::write (bundle, pluginUri, entries, error)) << error;

    // A separate world whose LV2 path is only the scratch folder, so lilv reads the written bundle
    // and no installed one.
    auto* world = lilv_world_new();
    const auto path = juce::String (scratch.getFile().getFullPathName());
    auto* pathNode = lilv_new_string (world, path.toRawUTF8());
    lilv_world_set_option (world, LILV_OPTION_LV2_PATH, pathNode);
    lilv_node_free (pathNode);
    lilv_world_load_all (world);

    for (const auto& entry : entries)
    {
        const auto node = uriNode (world, Lv2PresetBundle::presetUri (pluginUri, entry.name).toRawUTF8());
        // The preset's resource is loaded before its label and comment are read, as
        // presetUrisByLabel does.
        lilv_world_load_resource (world, node.get());
        EXPECT_EQ (stringOf (world, node.get(), LILV_NS_RDFS "label"), entry.name);
        EXPECT_EQ (stringOf (world, node.get(), LILV_NS_RDFS "comment"), entry.description);
    }

    lilv_world_free (world);
    // The scratch folder is deleted only after the world that read from it has been freed.
    scratch.getFile().deleteRecursively();
}
