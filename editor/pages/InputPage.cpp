/*
 * Lays out the Input page's controls on the design canvas, paints its artwork, deck, dividers and
 * level meters, and on each tick repaints only the meter corner. build and paint both read
 * services.controls.inputPeak: build hands it to a Readout as text, and paint draws it as meter
 * segments.
 */
#include "editor/pages/InputPage.h"

#include "base/parameters/ParameterIndex.h"
#include "editor/access/Readout.h"
#include "editor/pages/LevelMeters.h"
#include "editor/pages/PagePainting.h"

namespace suvel
{

InputPage::InputPage (const EditorServices& p, PageHost& h, const PageImages& i) : services (p), host (h), images (i) {}

void InputPage::build (PageCanvas& canvas)
{
    using namespace ParameterIndex;
    canvas.addParameterControl (inputTrim, { 35, 600, 175, 194 }, false);
    canvas.addParameterControl (gateEnabled, { 230, 599, 180, 70 }, false);
    canvas.addParameterControl (gateThreshold, { 244, 665, 150, 135 }, false);
    canvas.addParameterControl (inputImpedance, { 460, 610, 180, 180 }, false);
    canvas.addParameterControl (inputMode, { 685, 633, 222, 115 }, false);
    canvas.addParameterControl (inputLowcut, { 965, 610, 164, 180 }, false);
    canvas.addParameterControl (inputPhase, { 1160, 605, 160, 85 }, false);
    canvas.addParameterControl (inputMono, { 1160, 700, 160, 85 }, false);
    canvas.addCaption ("RAW INPUT", { 1380, 610, 180, 30 }, 18.0f);
    // The Readout covers the same area where paint draws the meters, and its lambda reads the
    // peaks anew each time the Readout asks for its text.
    canvas.adopt (std::make_unique<Readout> ("Input Meter", [this] { return levelMeterText (services.controls.inputPeak); }),
                  { 1385, 640, 170, 155 });
}

void InputPage::paint (juce::Graphics& g)
{
    drawPageImage (g, images, 0, { 0, 92, 1600, 469 }, { 0, 98, 1672, 490 });
    paintControlDeck (g, 610.0f);
    paintDeckDividers (g, { 221, 429, 659, 937, 1146, 1355 }, 655.0f, 760.0f);
    paintLevelMeters (g, services.controls.inputPeak, { 100.0f, 740.0f, 747, 764 });
}

void InputPage::tick()
{
    // Only the meters move: repainting their corner spares redrawing the artwork 30 times a second.
    host.repaintCanvasArea ({ 1380.0f, 625.0f, 175.0f, 170.0f });
}

} // namespace suvel
