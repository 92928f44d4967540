// Paint cost of the parameter panel and of one knob, at 100 % and 150 % display scale.

#include "GuiBench.h"

#include "controls/ParameterPanel.h"
#include "controls/SunderixKnob.h"
#include "plugin/SunderixAudioProcessor.h"

namespace
{
void panelPaint (benchmark::State& state)
{
    Sunderix::SunderixAudioProcessor processor;
    Sunderix::ParameterPanel panel (processor.getParameterReferences(), [&processor]
                                    { return processor.isHostTempoValid(); });
    panel.setSize (732, 141);
    SunderixBench::measurePaint (state, panel, (float) state.range (0) / 100.0f);
}

// A knob with a range of 10 to 2000 in steps of 1, set to 350 with an " ms" suffix and a clickable
// label, painted at 110 by 110.
void knobPaint (benchmark::State& state)
{
    Sunderix::SunderixKnob knob ("RELEASE");
    knob.setRange (10.0, 2000.0, 1.0);
    knob.setValue (350.0);
    knob.labelClickable = true;
    knob.setTextValueSuffix (" ms");
    knob.setSize (110, 110);
    SunderixBench::measurePaint (state, knob, (float) state.range (0) / 100.0f);
}
} // namespace

BENCHMARK (panelPaint)->Arg (100)->Arg (150)->Unit (benchmark::kMicrosecond);
BENCHMARK (knobPaint)->Arg (100)->Arg (150)->Unit (benchmark::kMicrosecond);
