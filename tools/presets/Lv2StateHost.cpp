/*
 * Hosts one LV2 plug-in through lilv just far enough to save and restore its state string. The
 * constructor fills the options and feature list before instantiating, because instantiation
 * receives them, and it records any failure in error instead of throwing. Save and restore each
 * pass a StateExchange as the state handle. storeProperty keeps only the string stored under the
 * state-string key, and retrieveProperty hands back that one string for that key. map numbers URIs
 * by their position in a list, and the map feature shares that list with the plug-in.
 */
#include "presets/Lv2StateHost.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>

#include <algorithm>
#include <cstring>

namespace Sunderix
{
namespace
{
/** What the store and retrieve callbacks see of one save or restore. */
struct StateExchange
{
    // The caller maps key and stringType before each save or restore, so the callbacks compare
    // plain integers.
    LV2_URID key = 0, stringType = 0;
    std::string value; // UTF-8, without the terminating NUL the wrapper stores
    bool found = false;
};

LV2_State_Status storeProperty (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
{
    auto& exchange = *static_cast<StateExchange*> (handle);

    if (key == exchange.key && type == exchange.stringType)
    {
        const auto* text = static_cast<const char*> (value);
        // strnlen stops at the first NUL or at size, whichever comes first, so the terminator is
        // dropped and nothing past the block is read.
        exchange.value.assign (text, strnlen (text, size));
        exchange.found = true;
    }

    // Properties other than the state string are accepted and dropped, so save succeeds whatever
    // else the plug-in stores.
    return LV2_STATE_SUCCESS;
}

const void* retrieveProperty (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    auto& exchange = *static_cast<StateExchange*> (handle);

    // Any other key gets nullptr, which tells the plug-in the property is absent.
    if (key != exchange.key)
        return nullptr;

    *size = exchange.value.size() + 1;
    *type = exchange.stringType;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    // size counts the terminating NUL, matching what the wrapper stores. The pointer stays valid
    // while exchange lives, which covers the whole restore call.
    return exchange.value.c_str();
}
} // namespace

Lv2StateHost::Lv2StateHost (const juce::String& lv2Path, const juce::String& pluginUri, double sampleRate, int maxBlockSize)
    : maxBlockLength (maxBlockSize)
    , stateUri (stateStringUri (pluginUri))
{
    // maxBlockLength is a member, so the option's value pointer stays valid as long as the host
    // does.
    options.push_back ({LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), map (LV2_ATOM__Int), &maxBlockLength});
    // The entry with no key and no value ends the options list.
    options.push_back ({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});

    mapFeature = {LV2_URID__map, &mapFeatureData};
    // options.data() is taken after both entries are pushed, so no later push_back can move the
    // array the feature points to.
    optionsFeature = {LV2_OPTIONS__options, options.data()};
    boundedBlockFeature = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
    // The trailing nullptr ends the feature array.
    featureList = {&mapFeature, &optionsFeature, &boundedBlockFeature, nullptr};

    world = lilv_world_new();
    auto* path = lilv_new_string (world, lv2Path.toRawUTF8());
    // The path is set before load_all, so only bundles under lv2Path are loaded.
    lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path);
    lilv_node_free (path);
    lilv_world_load_all (world);

    auto* uri = lilv_new_uri (world, pluginUri.toRawUTF8());
    plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    lilv_node_free (uri);

    if (plugin == nullptr)
    {
        error = "no plug-in " + pluginUri + " in " + lv2Path.quoted();
        return;
    }

    instance = lilv_plugin_instantiate (plugin, sampleRate, featureList.data());

    if (instance == nullptr)
        error = "the plug-in " + pluginUri + " did not start";
    else if (getStateInterface() == nullptr)
        error = "the plug-in " + pluginUri + " has no state interface";
}

// The instance is freed before the world, which owns the plugin description the instance came
// from.
Lv2StateHost::~Lv2StateHost()
{
    if (instance != nullptr)
        lilv_instance_free (instance);

    lilv_world_free (world);
}

juce::String Lv2StateHost::stateStringUri (const juce::String& pluginUri)
{
    return pluginUri + ":StateString";
}

LV2_URID Lv2StateHost::map (const char* uri)
{
    const std::lock_guard<std::mutex> lock (mapLock);
    const auto found = std::find (mappedUris.begin(), mappedUris.end(), uri);

    // A URID is the list index plus one, so 0 never names a URI. The first URI mapped gets 1, and
    // a repeated URI gets its earlier number back. The lookup is a linear search under the lock.
    if (found != mappedUris.end())
        return (LV2_URID) (found - mappedUris.begin()) + 1;

    mappedUris.emplace_back (uri);
    return (LV2_URID) mappedUris.size();
}

const LV2_State_Interface* Lv2StateHost::getStateInterface() const
{
    if (instance == nullptr)
        return nullptr;

    return static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
}

juce::String Lv2StateHost::saveStateString()
{
    const auto* state = getStateInterface();

    if (state == nullptr)
        return {};

    StateExchange exchange;
    exchange.key = map (stateUri.toRawUTF8());
    exchange.stringType = map (LV2_ATOM__String);
    // If the plug-in stores no string under the key, found stays false and the result is an empty
    // string.
    state->save (lilv_instance_get_handle (instance), storeProperty, &exchange, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, featureList.data());
    return exchange.found ? juce::String::fromUTF8 (exchange.value.data(), (int) exchange.value.size()) : juce::String();
}

bool Lv2StateHost::restoreStateString (const juce::String& stateString)
{
    const auto* state = getStateInterface();

    if (state == nullptr)
        return false;

    StateExchange exchange;
    exchange.key = map (stateUri.toRawUTF8());
    exchange.stringType = map (LV2_ATOM__String);
    // The string is copied into exchange so that retrieveProperty can hand out a NUL-terminated
    // buffer that lives through the restore call.
    exchange.value = stateString.toStdString();
    return state->restore (lilv_instance_get_handle (instance), retrieveProperty, &exchange, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, featureList.data())
           == LV2_STATE_SUCCESS;
}

} // namespace Sunderix
