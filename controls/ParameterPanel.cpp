/*
 * Builds a strip of knobs from one column table and keeps each bound to a plug-in parameter. The
 * table fixes each knob's caption, suffix, tooltip, its index in the knob and attachment vectors,
 * and its place from left to right in the layout. Attachments are rebuilt together when the input
 * changes. A 33 ms timer re-reads the mute switch and the release sync state, so changes made
 * outside the panel also show on the knobs. While release sync is on, the release knob's
 * attachment is dropped and the knob picks a tempo division directly; when sync goes off, the
 * attachment returns with a skewed millisecond range.
 */
#include "controls/ParameterPanel.h"

#include "controls/Palette.h"
#include "controls/ReleaseShapeMenuItem.h"
#include "model/ParameterTable.h"

namespace Sunderix
{
namespace
{
using Key = ParameterKey;
} // namespace

// The order of this table is the knob order, the attachment order and the left-to-right layout
// order. The static is built once, on first use.
const std::vector<ParameterPanel::Column>& ParameterPanel::columns()
{
    static const std::vector<Column> strip{
        {Key::duckAmount, "AMOUNT", "%", "Amount: How much to duck the main signal when this sidechain triggers (0-100%). Higher values create deeper dips."},
        {Key::attackTime, "ATTACK", " ms", "Attack: How quickly ducking reaches full depth (0-10ms). 0ms = instant/sample-accurate for punchy transients."},
        {Key::holdTime, "HOLD", " ms", "Hold: Keeps the signal ducked at full depth for this duration before release begins (0-50ms). Useful for sustained hits."},
        {Key::releaseTime, "RELEASE", " ms", "Release: How long it takes for the signal to return to normal after the sidechain stops (10-2000ms). "
                                             "Click 'RELEASE' to choose curve shape. Click the value to toggle tempo sync."},
        {Key::muteLength, "MUTE", " ms", "Mute: Adds a brief silence window (1-50ms) at peak ducking for hard transient gating. Click 'MUTE' label to toggle on/off."},
    };

    return strip;
}

// Linear search over the columns. A key with no column, such as the mute switch or the sync
// division, gives -1.
int ParameterPanel::columnOf (Key key)
{
    const auto& strip = columns();

    for (size_t i = 0; i < strip.size(); ++i)
        if (strip[i].key == key)
            return (int) i;

    return -1;
}

namespace
{
std::vector<std::unique_ptr<SunderixKnob>> makeKnobs()
{
    std::vector<std::unique_ptr<SunderixKnob>> knobs;

    for (const auto& column : ParameterPanel::columns())
    {
        auto knob = std::make_unique<SunderixKnob> (column.caption);
        knob->setTextValueSuffix (column.suffix);
        knob->setTooltip (column.tooltip);
        knobs.push_back (std::move (knob));
    }

    return knobs;
}
} // namespace

// Gives null for keys that have no column, so callers must test the result before using it.
SunderixKnob* ParameterPanel::knobFor (Key key) const
{
    const auto column = columnOf (key);
    return column >= 0 ? knobs[(size_t) column].get() : nullptr;
}

// Each knob reference dereferences knobFor, so knobs must already be filled and every one of these
// five keys must appear in columns(). Attachments start as one empty slot per knob.
ParameterPanel::ParameterPanel (const ParameterReferences& tree, std::function<bool()> tempoValid)
    : knobs (makeKnobs())
    , amountKnob (*knobFor (Key::duckAmount))
    , attackKnob (*knobFor (Key::attackTime))
    , releaseKnob (*knobFor (Key::releaseTime))
    , holdKnob (*knobFor (Key::holdTime))
    , muteKnob (*knobFor (Key::muteLength))
    , parameters (tree)
    , hostTempoValid (std::move (tempoValid))
    , attachments (knobs.size())
{
    // The release knob's label opens the shape menu and its value toggles tempo sync; the repaint
    // lets the knob draw itself with the new flags.
    releaseKnob.labelClickable = true;
    releaseKnob.onLabelClick = [this]
    { showReleaseShapePopup(); };
    releaseKnob.valueClickable = true;
    releaseKnob.onValueClick = [this]
    { toggleReleaseSync(); };
    releaseKnob.repaint();

    muteKnob.toggleable = true;
    muteKnob.onToggle = [this] (bool on)
    { setMuteEnabled (on); };
    muteKnob.repaint();

    for (auto& knob : knobs)
        addAndMakeVisible (*knob);

    // Builds the attachments and brings the mute and sync displays up to date before the first
    // paint; the timer then keeps them current.
    rebuildAttachments();
    startTimer (33);
}

ParameterPanel::~ParameterPanel()
{
    // The timer stops first so no tick touches the knobs during teardown, and the attachments are
    // released before the knobs they drive, whatever order the members are declared in.
    stopTimer();

    for (auto& attachment : attachments)
        attachment.reset();
}

//==============================================================================
void ParameterPanel::setNormalised (Key key, float normalisedValue)
{
    parameters.parameter (key).setValueNotifyingHost (normalisedValue);
}

std::unique_ptr<ParameterPanel::Attachment> ParameterPanel::attach (SunderixKnob& knob, Key key)
{
    return std::make_unique<Attachment> (parameters.parameter (key), knob);
}

bool ParameterPanel::isHostTempoValid() const
{
    // With no callback, the host tempo counts as invalid, so sync can never be switched on.
    return hostTempoValid != nullptr && hostTempoValid();
}

std::unique_ptr<ParameterPanel::Attachment>& ParameterPanel::releaseAttachment()
{
    // Relies on the release time having a column; the returned reference lets callers both clear
    // the slot and refill it.
    return attachments[(size_t) columnOf (Key::releaseTime)];
}

//==============================================================================
void ParameterPanel::setInputIndex (int index)
{
    // The parameters are input 0's, the only input there is.
    if (index == inputIndex || index != 0)
        return;

    inputIndex = index;
    rebuildAttachments();
    repaint();
}

void ParameterPanel::rebuildAttachments()
{
    // Old attachments go first so that two attachments never drive one knob at the same time.
    for (auto& attachment : attachments)
        attachment.reset();

    // The division writer belongs to sync mode; the new release attachment sets the knob's value
    // with a notification, which must not reach it.
    releaseKnob.onValueChange = nullptr;

    for (size_t i = 0; i < knobs.size(); ++i)
        attachments[i] = attach (*knobs[i], columns()[i].key);

    updateMuteSwitchDisplay();
    updateReleaseSyncDisplay();
}

void ParameterPanel::timerCallback()
{
    // Runs every 33 ms and only repaints on a change, so a panel at rest draws nothing.
    updateReleaseSyncDisplay();
    updateMuteSwitchDisplay();
}

//==============================================================================
void ParameterPanel::setMuteEnabled (bool on)
{
    setNormalised (Key::muteEnabled, on ? 1.0f : 0.0f);
}

void ParameterPanel::updateMuteSwitchDisplay()
{
    // Read on every tick as well, so host automation, undo and preset loads show on the switch.
    const auto on = parameters.isOn (Key::muteEnabled);

    // Repaints only when the parameter and the switch disagree.
    if (muteKnob.toggledOn != on)
    {
        muteKnob.toggledOn = on;
        muteKnob.repaint();
    }
}

void ParameterPanel::toggleReleaseSync()
{
    // Without a valid host tempo, a click on the value does nothing.
    if (!isHostTempoValid())
        return;

    auto& sync = parameters.parameter (Key::releaseSyncEnabled);
    // Flips the stored value around 0.5: any stored value above 0.5 becomes 0, anything else
    // becomes 1.
    sync.setValueNotifyingHost (sync.getValue() > 0.5f ? 0.0f : 1.0f);

    // Updates the display at once instead of waiting up to one timer tick.
    updateReleaseSyncDisplay();
}

juce::String ParameterPanel::divisionName (int index)
{
    // An index out of range, for example from a stale preset, shows the default division's name.
    return juce::isPositiveAndBelow (index, (int) releaseDivisions.size()) ? releaseDivisions[(size_t) index].name : releaseDivisions[(size_t) defaultReleaseDivision].name;
}

void ParameterPanel::updateReleaseSyncDisplay()
{
    // Sync needs both the parameter and a valid tempo. If the tempo is lost, the knob falls back
    // to time mode while the sync parameter stays on.
    const auto synced = parameters.isOn (Key::releaseSyncEnabled) && isHostTempoValid();
    const auto text = [&]() -> juce::String
    {
        if (!synced)
            return {};

        return divisionName (parameters.index (Key::releaseSyncDivision));
    }();

    if (releaseKnob.valueTextOverride != text || releaseKnob.syncIndicator != synced)
    {
        releaseKnob.valueTextOverride = text;
        releaseKnob.syncIndicator = synced;
        releaseKnob.repaint();
    }

    if (synced)
    {
        // Twelve equal steps: a plain setRange would keep the time mode's skew and crowd the
        // longer divisions into the end of the sweep.
        releaseKnob.setNormalisableRange ({0.0, (double) ((int) releaseDivisions.size() - 1), 1.0});

        // Only on the switch into sync mode: the knob now picks a division directly.
        if (releaseAttachment() != nullptr)
        {
            // The attachment is non-null only on the first tick after entering sync. Clearing it
            // marks the switch as done, and the value is set without notification so that nothing
            // is written back.
            releaseAttachment().reset();
            releaseKnob.setValue (parameters.index (Key::releaseSyncDivision), juce::dontSendNotification);
            releaseKnob.onValueChange = [this]
            {
                const auto division = (int) releaseKnob.getValue();
                // Normalises the division index over the index range: with twelve divisions, index
                // 3 becomes 3 / 11, about 0.273.
                setNormalised (Key::releaseSyncDivision, (float) division / (float) ((int) releaseDivisions.size() - 1));
                updateReleaseSyncDisplay();
            };
        }

        return;
    }

    // Clears the division writer so that moves in time mode never write the sync division.
    releaseKnob.onValueChange = nullptr;
    // Every tick, so the travel maps 10 to 2000 ms with 100 ms at the centre whatever range
    // the attachment installed.
    const auto skewBefore = releaseKnob.getSkewFactor();
    releaseKnob.setRange (10.0, 2000.0, 1.0);
    releaseKnob.setSkewFactorFromMidPoint (100.0);

    // After sync ends, the new attachment loads the stored release time back onto the knob.
    if (releaseAttachment() == nullptr)
        releaseAttachment() = attach (releaseKnob, Key::releaseTime);

    // A new skew moves the pointer without changing the value, which repaints nothing by itself.
    if (releaseKnob.getSkewFactor() != skewBefore)
        releaseKnob.repaint();
}

//==============================================================================
juce::PopupMenu ParameterPanel::createReleaseShapeMenu()
{
    const auto current = parameters.index (Key::releaseShape);

    juce::PopupMenu menu;

    // Item ids are the shape index plus 1, because a menu result of 0 means the menu was
    // dismissed.
    for (int shape = 0; shape < releaseShapeChoices().size(); ++shape)
        menu.addCustomItem (shape + 1, std::make_unique<ReleaseShapeMenuItem> (static_cast<ReleaseShape> (shape), releaseShapeChoices()[shape], shape == current));

    return menu;
}

void ParameterPanel::showReleaseShapePopup()
{
    // The menu has no parent component, so it takes the window's look and feel explicitly.
    auto menu = createReleaseShapeMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&releaseKnob).withMinimumWidth (140),
                        [panel = juce::Component::SafePointer<ParameterPanel> (this)] (int result)
                        {
                            // The window may have closed while the menu was open.
                            if (panel != nullptr)
                                panel->applyReleaseShapeResult (result);
                        });
}

void ParameterPanel::applyReleaseShapeResult (int result)
{
    // Ignores a dismissal (0). Otherwise maps the id back to a shape and normalises it: with four
    // shapes, id 3 becomes 2 / 3.
    if (result > 0)
        setNormalised (Key::releaseShape, (float) (result - 1) / (float) (releaseShapeChoices().size() - 1));
}

//==============================================================================
std::vector<juce::Rectangle<int>> ParameterPanel::knobBoundsFor (int width, int height)
{
    // Margins are 24 px on each side and 10 px top and bottom. For example, 600 × 140 gives a
    // content area of 552 × 120, columns of (552 − 40) / 5 = 102 px, a knob size of min(112, 98,
    // 110) = 98 and y = 21.
    const auto count = (int) columns().size();
    const auto gap = 10;
    const auto contentW = juce::jmax (0, width - 48);
    const auto contentH = juce::jmax (0, height - 20);
    const auto column = (contentW - gap * (count - 1)) / count;
    // The square fits the height with 8 px spare and its column with 4 px spare, capped at 110 px;
    // it never goes negative when the panel is tiny.
    const auto size = juce::jmax (0, juce::jmin (contentH - 8, column - 4, 110));
    const auto y = 10 + (contentH - size) / 2;

    std::vector<juce::Rectangle<int>> squares;
    auto x = 24;
    auto left = contentW;

    for (int i = 0; i < count; ++i)
    {
        // The last column takes whatever width is left.
        const auto columnW = i == count - 1 ? left : juce::jmin (column, left);
        squares.emplace_back (x + (columnW - size) / 2, y, size, size);
        x += columnW;
        left -= columnW;
        const auto spacing = juce::jmin (gap, left);
        x += spacing;
        left -= spacing;
    }

    return squares;
}

void ParameterPanel::resized()
{
    const auto squares = knobBoundsFor (getWidth(), getHeight());

    // knobBoundsFor returns one square per column, and columns and knobs share one table, so the
    // indexes match.
    for (size_t i = 0; i < knobs.size(); ++i)
        knobs[i]->setBounds (squares[i]);
}

void ParameterPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
    // A shadow one pixel lower and wider than the panel, drawn before the panel body covers its
    // middle.
    g.fillRoundedRectangle (-1.0f, 1.0f, w + 2.0f, h + 2.0f, 7.0f);

    g.setColour (Palette::surface);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);

    g.setGradientFill (juce::ColourGradient (Palette::surfaceRaised.withAlpha ((juce::uint8) 0x80), 0.0f, 0.0f, Palette::surface.withAlpha ((juce::uint8) 0x1A), w, h, false));
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f), 5.0f);

    // The top highlight is drawn only when the panel is wider than 12 px, so the line always has a
    // positive length.
    if (w - 6.0f > 6.0f)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
        g.fillRect (6.0f, 1.0f, w - 12.0f, 1.0f);
    }

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 6.0f, 1.0f);

    g.setColour (Palette::surfaceRaised.withAlpha ((juce::uint8) 0x33));
    g.drawRoundedRectangle (2.0f, 2.0f, juce::jmax (0.0f, w - 4.0f), juce::jmax (0.0f, h - 4.0f), 5.0f, 0.5f);
}

} // namespace Sunderix
