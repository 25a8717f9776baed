/*
 * Lays out the Output page's knob, its deck row and the three wide controls below it. build and
 * paint both read services.controls.outputPeak, one as Readout text and the other as meter
 * segments, and tick repaints only that corner.
 */
#include "editor/pages/OutputPage.h"

#include "base/parameters/ParameterIndex.h"
#include "editor/access/Readout.h"
#include "editor/pages/LevelMeters.h"
#include "editor/pages/PagePainting.h"

namespace suvel
{

OutputPage::OutputPage (const EditorServices& p, PageHost& h, const PageImages& i) : services (p), host (h), images (i) {}

void OutputPage::build (PageCanvas& canvas)
{
    using namespace ParameterIndex;
    canvas.addParameterControl (outputLevel, { 692, 236, 220, 244 }, false);

    const int deck[] = { outputWidth, outputMix, outputMono, outputPhase, outputLimiter, outputCeiling };
    // Deck slots step 216 px from x 35: k = 0 starts at 35 and k = 5 at 1115, each 175 wide.
    for (int k = 0; k < 6; ++k)
        canvas.addParameterControl (deck[k], { 35 + 216 * k, 575, 175, 146 }, false);

    canvas.addParameterControl (outputRouting, { 185, 733, 260, 80 }, false);
    canvas.addParameterControl (engineQuality, { 745, 733, 270, 80 }, false);
    canvas.addParameterControl (outputDither, { 1280, 733, 270, 80 }, false);
    canvas.addCaption ("OUTPUT", { 1380, 577, 150, 30 }, 18.0f);
    canvas.adopt (std::make_unique<Readout> ("Output Meter", [this] { return levelMeterText (services.controls.outputPeak); }),
                  { 1385, 607, 170, 150 });
}

void OutputPage::paint (juce::Graphics& g)
{
    drawPageImage (g, images, 11, { 0, 92, 1600, 480 }, { 0, 30, 2164, 650 });
    paintControlDeck (g, 574.0f);
    // x 247, 463, 895 and 1327 fall in the gaps after slots 0, 1, 3 and 5.
    paintDeckDividers (g, { 247, 463, 895, 1327 }, 624.0f, 700.0f);
    g.drawHorizontalLine (730, 40.0f, 1560.0f);
    // A height of 83 from baseline 685 puts the 0 dB label at y 598, inside the tick's repaint
    // area, which starts at 590.
    paintLevelMeters (g, services.controls.outputPeak, { 83.0f, 685.0f, 692, 709 });
}

void OutputPage::tick()
{
    // Only the meters move: repainting their corner spares redrawing the artwork 30 times a second.
    host.repaintCanvasArea ({ 1380.0f, 590.0f, 175.0f, 170.0f });
}

} // namespace suvel
