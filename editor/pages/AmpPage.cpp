/*
 * Lays out the Amp page. build has the capture panel place its controls first, then adds five tone
 * knobs in a row, followed by the master, channel, blend, level and on switch. paint draws the
 * artwork for the chosen finish, then the control deck and its dividers.
 */
#include "editor/pages/AmpPage.h"

#include "base/parameters/ParameterIndex.h"
#include "editor/pages/PagePainting.h"

namespace suvel
{

AmpPage::AmpPage (const EditorServices& p, PageHost& h, const PageImages& i) : services (p), images (i), capturePanel (p, h) {}

void AmpPage::build (PageCanvas& canvas)
{
    capturePanel.build (canvas);

    using namespace ParameterIndex;
    const int knobs[] = { ampGain, ampBass, ampMiddle, ampTreble, ampPresence };
    // Knobs step 162 px from x 40, so the fifth (presence, k = 4) lands at 40 + 162 × 4 = 688.
    for (int k = 0; k < 5; ++k)
        canvas.addParameterControl (knobs[k], { 40 + 162 * k, 618, 140, 180 }, false);

    canvas.addParameterControl (ampMaster, { 850, 606, 156, 192 }, false);
    canvas.addParameterControl (ampChannel, { 1036, 618, 190, 90 }, false);
    canvas.addParameterControl (ampBlend, { 1245, 618, 140, 180 }, false);
    canvas.addParameterControl (ampLevel, { 1430, 618, 140, 180 }, false);
    canvas.addParameterControl (ampEnabled, { 1078, 720, 100, 65 }, false);
}

void AmpPage::paint (juce::Graphics& g)
{
    // The variant is clamped to 0 to 2, so the image drawn is 1, 2 or 3; a variant of 5 still
    // draws image 3.
    const int finish = juce::jlimit (0, 2, services.sound.getVisualVariant());
    drawPageImage (g, images, 1 + finish, { 0, 92, 1600, 504 }, { 0, 106, 1672, 527 });
    paintControlDeck (g, 610.0f);
    paintDeckDividers (g, { 195, 839, 1023, 1228, 1415 }, 660.0f, 756.0f);
}

} // namespace suvel
