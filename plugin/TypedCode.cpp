/*
 * Keeps a rolling buffer of the last plain letters typed, no longer than the code, and reports a
 * match when the buffer equals the code.
 */
#include "plugin/TypedCode.h"

namespace Sunderix
{
TypedCode::Result TypedCode::take (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();

    // Modified keys leave the buffer untouched.
    if (modifiers.isCommandDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return Result::ignored;

    auto letter = key.getKeyCode();

    if (letter >= 'a' && letter <= 'z')
        letter = letter - 'a' + 'A';

    if (letter < 'A' || letter > 'Z')
        return Result::ignored;

    const juce::String target (code);
    typedKeys += juce::String::charToString ((juce::juce_wchar) letter);

    // Only the newest letters are kept, so "XTROV" trims to "TROV" and matches.
    if (typedKeys.length() > target.length())
        typedKeys = typedKeys.getLastCharacters (target.length());

    if (typedKeys != target)
        return Result::taken;

    // Cleared, so the next match needs all four letters typed again.
    typedKeys.clear();
    return Result::matched;
}

} // namespace Sunderix
