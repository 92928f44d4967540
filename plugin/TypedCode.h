#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Sunderix
{
/** Watches the letters typed into the window for the code that toggles the pump, "TROV".
    Letters count in either case; a letter typed with Ctrl, Cmd or Alt is a host's shortcut (save,
    undo...) and is left to the host, as is any key that is not a letter.
*/
class TypedCode
{
public:
    enum class Result
    {
        ignored, // not a plain letter: the key belongs to someone else
        taken,   // a letter, remembered
        matched  // the letter that completed the code, which starts again empty
    };

    Result take (const juce::KeyPress& key);

    static constexpr const char* code = "TROV";

private:
    juce::String typedKeys;
};

} // namespace Sunderix
