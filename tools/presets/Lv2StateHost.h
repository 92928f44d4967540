#pragma once

#include <juce_core/juce_core.h>

// The system's header, which matches the lilv linked in, rather than the copy JUCE's LV2 hosting
// puts on the include path.
#include <lilv-0/lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <mutex>
#include <string>
#include <vector>

namespace Sunderix
{
/** A small LV2 host on lilv for one plug-in, as the preset generator and the LV2 preset tests
    need it: it finds the plug-in in the bundles on a search path, instantiates it with the
    features JUCE's LV2 wrapper refuses to start without (urid:map, options holding the maximum
    block length, bounded block length) and reads and writes the state string the wrapper saves.

    JUCE's wrapper saves one property, <plug-in URI>:StateString, an atom:String holding the
    processor's state block as MemoryBlock::toBase64Encoding writes it, and restores a state
    from that property alone.
*/
class Lv2StateHost
{
public:
    /** Loads every bundle in the folders of lv2Path (separated by ':' as in LV2_PATH, and only
        those: the system's folders are not searched) and instantiates the plug-in.
    */
    Lv2StateHost (const juce::String& lv2Path, const juce::String& pluginUri, double sampleRate = 48000.0, int maxBlockSize = 512);
    ~Lv2StateHost();

    /** Empty when the plug-in was found and instantiated, otherwise the reason it was not. */
    const juce::String& getError() const noexcept { return error; }

    static juce::String stateStringUri (const juce::String& pluginUri);

    /** The state string the instance saves now; empty when it saved none. */
    juce::String saveStateString();

    /** Hands the instance a state holding only this string, as a host restoring a session
        does. False when the plug-in reports a failure; like JUCE's wrapper, a plug-in may also
        accept the call and ignore a block it cannot read.
    */
    bool restoreStateString (const juce::String& stateString);

    LilvWorld* getWorld() const noexcept { return world; }
    const LilvPlugin* getPlugin() const noexcept { return plugin; }
    LilvInstance* getInstance() const noexcept { return instance; }
    LV2_URID_Map* getMap() noexcept { return &mapFeatureData; }
    const LV2_Feature* const* getFeatures() const noexcept { return featureList.data(); }
    LV2_URID map (const char* uri);

private:
    const LV2_State_Interface* getStateInterface() const;

    // urid:map may be called from any of the plug-in's threads.
    std::mutex mapLock;
    std::vector<std::string> mappedUris;
    LV2_URID_Map mapFeatureData{this, [] (LV2_URID_Map_Handle handle, const char* uri)
                                { return static_cast<Lv2StateHost*> (handle)->map (uri); }};

    int32_t maxBlockLength = 0;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature{}, optionsFeature{}, boundedBlockFeature{};
    std::vector<const LV2_Feature*> featureList;

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LilvInstance* instance = nullptr;
    juce::String stateUri, error;

    JUCE_DECLARE_NON_COPYABLE (Lv2StateHost)
};

} // namespace Sunderix
