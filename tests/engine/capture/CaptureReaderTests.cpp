/*
 * Tests the capture reader. A table of malformed captures must each be refused with its own status
 * text, and the description read before a refusal must stay as it was. Well-formed WaveNet and
 * sequence captures must read with their shape, weights, sample rate and levels. Builder functions
 * make JSON roots for each architecture, and the ...With helpers apply one change to a freshly
 * built root and return its text, so no table entry sees another's edits. Further tests check
 * captures too heavy to play, files that are missing, over 32 MiB or not regular files, and that
 * every shared example capture plays.
 */
#include "SharedFiles.h"
#include "SpecialFiles.h"
#include "TestFolders.h"
#include "engine/capture/CaptureReader.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

juce::File exampleCapture (const juce::String& name)
{
    // Shared examples live under captures/models in the shared test folder, each named with the
    // .nam extension; ReadsEveryExample skips itself when the lstm one is absent.
    return suvel::test::sharedFolder().getChildFile ("captures").getChildFile ("models").getChildFile (name + ".nam");
}

/** A small WaveNet of two arrays (3 and 2 channels, 131 weights), as the trainer writes one. */
juce::var makeSmallWaveNet()
{
    // The layer arrays chain: the second array's input_size 3 matches the first's 3 channels, and
    // the "arrays that do not fit" entry breaks this by changing the first array's head_size.
    auto root = juce::JSON::parse (R"({"version": "0.5.4", "architecture": "WaveNet", "sample_rate": 48000,
        "metadata": {"name": "Small", "loudness": -20.5, "input_level_dbu": 18.3, "gear_make": "Maker"},
        "config": {"layers": [
            {"input_size": 1, "condition_size": 1, "head_size": 2, "channels": 3, "kernel_size": 3,
             "dilations": [1, 2], "activation": "Tanh", "gated": false, "head_bias": false},
            {"input_size": 3, "condition_size": 1, "head_size": 1, "channels": 2, "kernel_size": 3,
             "dilations": [8], "activation": "Tanh", "gated": false, "head_bias": true}],
          "head": null, "head_scale": 0.02}})");

    // The 131 weights follow the pattern 0.01 * (i % 7) - 0.03, so every value is finite and
    // small; several refusal entries remove, add or overwrite one of them.
    juce::Array<juce::var> weights;
    for (int i = 0; i < 131; ++i)
        weights.add (0.01 * (i % 7) - 0.03);
    // setProperty on the parsed root's DynamicObject adds the weights list after parsing, which
    // keeps the 131 values out of the JSON literal.
    root.getDynamicObject()->setProperty ("weights", weights);
    return root;
}

// A one-layer LSTM with hidden size 3 and 70 weights; the refusal test reads it first as the
// known-good description that every refusal must leave untouched.
juce::var makeSmallLstm()
{
    auto root = juce::JSON::parse (R"({"version": "0.5.4", "architecture": "LSTM", "sample_rate": 48000,
        "config": {"input_size": 1, "hidden_size": 3, "num_layers": 1}})");

    // 70 weights of 0.02 * (i % 5) - 0.04, the count the reader expects for this shape, as the
    // "one weight too many" entry shows by refusing 71.
    juce::Array<juce::var> weights;
    for (int i = 0; i < 70; ++i)
        weights.add (0.02 * (i % 5) - 0.04);
    root.getDynamicObject()->setProperty ("weights", weights);
    return root;
}

/** A container of two sizes: the LSTM below 0.5, the WaveNet above. */
juce::var makeContainer()
{
    // The parsed submodels list is empty and is replaced below, because the two sizes are whole
    // model objects built by the other helpers.
    auto root = juce::JSON::parse (R"({"version": "0.7.0", "architecture": "SlimmableContainer", "sample_rate": 48000,
        "config": {"submodels": []}, "weights": []})");
    // Each size is a DynamicObject wrapped in a var, which holds it by reference count, so no
    // explicit delete is needed.
    auto* small = new juce::DynamicObject();
    small->setProperty ("max_value", 0.5);
    small->setProperty ("model", makeSmallLstm());
    auto* large = new juce::DynamicObject();
    large->setProperty ("max_value", 1.0);
    large->setProperty ("model", makeSmallWaveNet());
    // Sizes are listed in rising max_value order, 0.5 then 1.0; the refusal entries break this by
    // lowering the second to 0.25 (out of order) or to 0.75 (largest below 1).
    root["config"].getDynamicObject()->setProperty ("submodels", juce::Array<juce::var> { juce::var (small), juce::var (large) });
    return root;
}

// Returns a reference into the config's layers list, so callers edit the first layer array in
// place.
juce::var& firstArray (juce::var& root)
{
    // Assumes config.layers exists with at least one entry; only WaveNet roots from
    // makeSmallWaveNet are passed here.
    return root["config"]["layers"].getArray()->getReference (0);
}

// The const applies only to the var: the DynamicObject it points to is shared, so setting a
// property through root["config"] or firstArray(root) changes root itself.
void captureReaderSet (const juce::var& object, const char* key, const juce::var& value)
{
    object.getDynamicObject()->setProperty (key, value);
}

// Removes the key from the shared object, letting entries produce a capture missing exactly one
// field.
void remove (const juce::var& object, const char* key)
{
    object.getDynamicObject()->removeProperty (key);
}

// Builds the common wording for features the reader recognises but refuses to play, so each such
// entry names only the feature.
juce::String unsupported (const char* feature)
{
    return "This capture uses " + juce::String (feature) + ", which this version does not play";
}

// One row of the refusal table: a name for SCOPED_TRACE, a function that builds the file's text on
// demand, and the exact status the reader must give.
struct Refusal
{
    const char* name;
    std::function<juce::String()> text; // the file's text
    juce::String status;
};

juce::String textOf (const juce::var& root)
{
    // Serialises the root as JSON text on one line, which the refusal test turns into UTF-8 bytes
    // for readCaptureBytes.
    return juce::JSON::toString (root, true);
}

// Builds a fresh small WaveNet for each call, so the change applied by one table entry cannot leak
// into another.
juce::String waveNetWith (const std::function<void (juce::var&)>& change)
{
    auto root = makeSmallWaveNet();
    change (root);
    return textOf (root);
}

juce::String containerWith (const std::function<void (juce::var&)>& change)
{
    auto root = makeContainer();
    change (root);
    return textOf (root);
}

/** A WaveNet of one array of 64 channels and `layers` layers, every weight zero. */
juce::var makeWideWaveNet (int layers)
{
    // One dilation of 1 for each layer, so the layer count alone sets the array's length and
    // weight count.
    juce::Array<juce::var> dilations;
    for (int l = 0; l < layers; ++l)
        dilations.add (1);
    auto root = juce::JSON::parse (R"({"version": "0.6.0", "architecture": "WaveNet", "sample_rate": 48000,
        "config": {"layers": [{"input_size": 1, "condition_size": 1, "head_size": 1, "channels": 64, "kernel_size": 3,
                               "activation": "Tanh", "gated": false, "head_bias": false}], "head": null, "head_scale": 0.02}})");
    root["config"]["layers"][0].getDynamicObject()->setProperty ("dilations", dilations);
    juce::Array<juce::var> weights;
    // The weight count for `layers` layers, all zeros; with 6 layers: 6 * (12288 + 64 + 64 + 4096
    // + 64) = 6 * 16576 = 99456, plus 64 + 64 + 1 gives 99585, the figure in the test below.
    weights.insertMultiple (0, 0.0, 64 + layers * (64 * 64 * 3 + 64 + 64 + 64 * 64 + 64) + 64 + 1);
    root.getDynamicObject()->setProperty ("weights", weights);
    return root;
}

// Same pattern as waveNetWith, starting from the 70-weight LSTM.
juce::String lstmWith (const std::function<void (juce::var&)>& change)
{
    auto root = makeSmallLstm();
    change (root);
    return textOf (root);
}

/** A four-tap FIR with a bias. */
juce::var makeSmallLinear()
{
    // Five weights for four taps plus a bias; removing one gives the "4 weights where its shape
    // needs 5" refusal.
    return juce::JSON::parse (R"({"version": "0.5.4", "architecture": "Linear", "sample_rate": 48000,
        "config": {"receptive_field": 4, "bias": true}, "weights": [0.5, 0.25, -0.125, 0.0625, 0.01]})");
}

/** Two blocks of two channels with biases (dilations 1 and 2), 19 weights. */
juce::var makeSmallConvNet()
{
    auto root = juce::JSON::parse (R"({"version": "0.5.4", "architecture": "ConvNet", "sample_rate": 48000,
        "config": {"channels": 2, "dilations": [1, 2], "batchnorm": false, "activation": "Tanh"}})");
    // 19 weights cycling through 0.05 * (i % 5) - 0.1; turning batchnorm on without adding weights
    // raises the need to 33.
    juce::Array<juce::var> weights;
    for (int i = 0; i < 19; ++i)
        weights.add (0.05 * (i % 5) - 0.1);
    root.getDynamicObject()->setProperty ("weights", weights);
    return root;
}

/** Models played one after another. */
juce::var makeSequence (const juce::Array<juce::var>& models)
{
    // The sequence itself has an empty weights list, and adding one weight is refused as "1
    // weights where its shape needs 0".
    auto root = juce::JSON::parse (R"({"version": "0.7.0", "architecture": "Sequential", "sample_rate": 48000,
        "config": {}, "weights": []})");
    root["config"].getDynamicObject()->setProperty ("models", models);
    return root;
}

juce::String sequenceWith (const std::function<void (juce::var&)>& change)
{
    // WaveNet first and Linear second, so the entries that change model 2's rate or weights act on
    // the Linear.
    auto root = makeSequence ({ makeSmallWaveNet(), makeSmallLinear() });
    change (root);
    return textOf (root);
}

/** A Linear inside `depth` sequences. */
juce::var makeNestedLinear (int depth)
{
    auto root = makeSmallLinear();
    // Each pass wraps the previous root in a new one-model sequence: depth 4 still reads in
    // ReadsSequences, while depth 5 is refused as nested more than 4 deep.
    for (int i = 0; i < depth; ++i)
        root = makeSequence ({ root });
    return root;
}

// Each entry's text is built lazily by its function when the test runs it, and every status is
// compared whole, so a change to any reader message must be matched here.
const Refusal refusals[] = {
    { "not JSON", [] { return juce::String ("version 0.5.4, WaveNet"); },
      "The file is not a capture: it is not JSON text" },
    { "nesting bomb", [] { return juce::String::repeatedString ("[", 100000); },
      "The file is not a capture: its JSON text is nested too deeply" },
    { "not an object", [] { return juce::String ("[1, 2, 3]"); },
      "The file is not a capture: its JSON text is not an object" },
    { "no weights", [] { return waveNetWith ([] (auto& root) { remove (root, "weights"); }); },
      "The file is not a capture: it has no \"weights\"" },
    { "version not a number", [] { return waveNetWith ([] (auto& root) { captureReaderSet (root, "version", "0.5"); }); },
      "The capture's version \"0.5\" is not a version number" },
    { "version with a suffix", [] { return waveNetWith ([] (auto& root) { captureReaderSet (root, "version", "0.5.4-beta"); }); },
      "The capture's version \"0.5.4-beta\" is not a version number" },
    { "version too old", [] { return waveNetWith ([] (auto& root) { captureReaderSet (root, "version", "0.4.0"); }); },
      "The capture's version 0.4.0 is not one this version plays (0.5 to 0.7)" },
    { "version too new", [] { return waveNetWith ([] (auto& root) { captureReaderSet (root, "version", "0.8.0"); }); },
      "The capture's version 0.8.0 is not one this version plays (0.5 to 0.7)" },
    { "next major version", [] { return waveNetWith ([] (auto& root) { captureReaderSet (root, "version", "1.0.0"); }); },
      "The capture's version 1.0.0 is not one this version plays (0.5 to 0.7)" },
    { "unknown architecture", [] { return waveNetWith ([] (auto& root) { captureReaderSet (root, "architecture", "Transformer"); }); },
      "The capture's architecture \"Transformer\" is unknown" },
    { "architecture not a name", [] { return waveNetWith ([] (auto& root) { captureReaderSet (root, "architecture", 3); }); },
      "The capture's \"architecture\" is not a name" },
    { "config not an object", [] { return waveNetWith ([] (auto& root) { captureReaderSet (root, "config", "WaveNet"); }); },
      "The capture's \"config\" is not an object" },
    { "missing channels", [] { return waveNetWith ([] (auto& root) { remove (firstArray (root), "channels"); }); },
      "The capture's layer array 1 has no \"channels\"" },
    { "channels as text", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "channels", "3"); }); },
      "The capture's layer array 1 \"channels\" is not a whole number" },
    { "fractional kernel", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "kernel_size", 2.5); }); },
      "The capture's layer array 1 \"kernel_size\" is not a whole number" },
    { "gated as text", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "gated", "no"); }); },
      "The capture's layer array 1 \"gated\" is not true or false" },
    { "dilations not a list", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "dilations", 4); }); },
      "The capture's layer array 1 \"dilations\" is not a list of whole numbers" },
    { "layers missing", [] { return waveNetWith ([] (auto& root) { remove (root["config"], "layers"); }); },
      "The capture's config has no \"layers\"" },
    { "arrays that do not fit", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "head_size", 3); }); },
      "The capture's layer array 2 does not fit the widths of the array before it" },
    { "LSTM hidden size missing", [] { return lstmWith ([] (auto& root) { remove (root["config"], "hidden_size"); }); },
      "The capture's config has no \"hidden_size\"" },
    { "one weight missing", [] { return waveNetWith ([] (auto& root) { root["weights"].getArray()->removeLast(); }); },
      "The capture has 130 weights where its shape needs 131" },
    { "one weight too many", [] { return lstmWith ([] (auto& root) { root["weights"].getArray()->add (0.5); }); },
      "The capture has 71 weights where its shape needs 70" },
    { "weight out of float range", [] { return waveNetWith ([] (auto& root) { root["weights"].getArray()->set (5, 1.0e300); }); },
      "The capture's weight 6 is not a finite number" },
    { "weight as text", [] { return waveNetWith ([] (auto& root) { root["weights"].getArray()->set (9, "0.5"); }); },
      "The capture's weight 10 is not a number" },
    { "weights not a list", [] { return waveNetWith ([] (auto& root) { captureReaderSet (root, "weights", 1.0); }); },
      "The capture's \"weights\" is not a list of numbers" },
    { "too many channels", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "channels", 65); }); },
      "The capture's layer array 1 \"channels\" is 65, more than 64" },
    { "too long a kernel", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "kernel_size", 65); }); },
      "The capture's layer array 1 \"kernel_size\" is 65, more than 64" },
    { "too wide a dilation", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "dilations", juce::Array<juce::var> { 1, 70000 }); }); },
      "The capture's layer array 1 dilation is 70000, more than 65536" },
    { "too long a history", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "dilations", juce::Array<juce::var> { 65536, 65536, 65536 }); }); },
      "The capture's layer array 1 looks back further than 262144 samples" },
    { "negative dilation", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "dilations", juce::Array<juce::var> { 1, -2 }); }); },
      "The capture's layer array 1 dilation is -2, outside 1 to 65536" },
    { "too many weights", [] { return lstmWith ([] (auto& root) { captureReaderSet (root["config"], "hidden_size", 64); captureReaderSet (root["config"], "num_layers", 40); }); },
      "The capture's shape needs 1310017 weights, more than 1000000" },
    { "LSTM too wide", [] { return lstmWith ([] (auto& root) { captureReaderSet (root["config"], "hidden_size", 1000); }); },
      "The capture's config \"hidden_size\" is 1000, more than 64" },
    { "ConvNet without its config", [] { return waveNetWith ([] (auto& root) { captureReaderSet (root, "architecture", "ConvNet"); }); },
      "The capture's config has no \"channels\"" },
    { "Linear without a bias flag", [] { auto root = makeSmallLinear(); remove (root["config"], "bias"); return textOf (root); },
      "The capture's config has no \"bias\"" },
    { "Linear a weight short", [] { auto root = makeSmallLinear(); root["weights"].getArray()->removeLast(); return textOf (root); },
      "The capture has 4 weights where its shape needs 5" },
    { "Linear of an unknown engine", [] { auto root = makeSmallLinear(); captureReaderSet (root["config"], "implementation", "winograd"); return textOf (root); },
      "The capture's config \"implementation\" is not auto, direct or fft" },
    { "Linear in stereo", [] { auto root = makeSmallLinear(); captureReaderSet (root["config"], "out_channels", 2); return textOf (root); },
      unsupported ("more than one channel in or out") },
    { "Linear of no taps", [] { auto root = makeSmallLinear(); captureReaderSet (root["config"], "receptive_field", 0); return textOf (root); },
      "The capture's config \"receptive_field\" is 0, outside 1 to 262144" },
    { "ConvNet a weight over", [] { auto root = makeSmallConvNet(); root["weights"].getArray()->add (0.5); return textOf (root); },
      "The capture has 20 weights where its shape needs 19" },
    { "ConvNet with a batch norm but not its weights", [] { auto root = makeSmallConvNet(); captureReaderSet (root["config"], "batchnorm", true); return textOf (root); },
      "The capture has 19 weights where its shape needs 33" },
    { "ConvNet grouped on one channel", [] { auto root = makeSmallConvNet(); captureReaderSet (root["config"], "groups", 2); return textOf (root); },
      "The capture's config \"groups\" is 2, which cannot split a one-channel input" },
    { "ConvNet without blocks", [] { auto root = makeSmallConvNet(); captureReaderSet (root["config"], "dilations", juce::Array<juce::var>()); return textOf (root); },
      "The capture's config \"dilations\" is not a list of whole numbers" },
    { "ConvNet of an unknown activation", [] { auto root = makeSmallConvNet(); captureReaderSet (root["config"], "activation", "Mish"); return textOf (root); },
      unsupported ("the activation \"Mish\"") },
    { "sequence with weights of its own", [] { return sequenceWith ([] (auto& root) { root["weights"].getArray()->add (0.5); }); },
      "The capture has 1 weights where its shape needs 0" },
    { "sequence of no models", [] { return sequenceWith ([] (auto& root) { captureReaderSet (root["config"], "models", juce::Array<juce::var>()); }); },
      "The capture's \"models\" is not a list of up to 16 models" },
    { "sequence listing layers", [] { return sequenceWith ([] (auto& root) { captureReaderSet (root["config"], "layers", root["config"]["models"]); remove (root["config"], "models"); }); },
      "The capture's \"models\" is not a list of up to 16 models" },
    { "sequence of bare configs", [] { return sequenceWith ([] (auto& root) { captureReaderSet (root["config"], "models", juce::Array<juce::var> { makeSmallLinear()["config"] }); }); },
      "The file is not a capture: it has no \"version\"" },
    { "sequence of models at two rates", [] { return sequenceWith ([] (auto& root) { captureReaderSet (root["config"]["models"][1], "sample_rate", 44100); }); },
      "The capture's model 2 was trained at 44100 Hz where the capture names 48000 Hz" },
    { "sequence of models at two rates, naming none", [] { return sequenceWith ([] (auto& root) { remove (root, "sample_rate"); captureReaderSet (root["config"]["models"][1], "sample_rate", 44100); }); },
      "The capture's model 2 was trained at 44100 Hz where a model before it names 48000 Hz" },
    { "sequence of a broken model", [] { return sequenceWith ([] (auto& root) { root["config"]["models"][1]["weights"].getArray()->removeLast(); }); },
      "The capture has 4 weights where its shape needs 5" },
    { "sequence in lower case", [] { return sequenceWith ([] (auto& root) { captureReaderSet (root, "architecture", "sequential"); }); },
      "The capture's architecture \"sequential\" is unknown" },
    { "sequences nested too deep", [] { return textOf (makeNestedLinear (5)); },
      unsupported ("models nested more than 4 deep") },
    { "container without sizes", [] { return waveNetWith ([] (auto& root) { captureReaderSet (root, "architecture", "SlimmableContainer"); }); },
      "The capture's \"submodels\" is not a list of up to 16 sizes" },
    { "container of containers", [] { return containerWith ([] (auto& root) { captureReaderSet (root["config"]["submodels"][0], "model", makeContainer()); }); },
      unsupported ("a container inside a container") },
    { "container sizes out of order", [] { return containerWith ([] (auto& root) { captureReaderSet (root["config"]["submodels"][1], "max_value", 0.25); }); },
      "The capture's size 2 \"max_value\" is not above the size before it" },
    { "container too small", [] { return containerWith ([] (auto& root) { captureReaderSet (root["config"]["submodels"][1], "max_value", 0.75); }); },
      "The capture's largest size ends below 1" },
    { "container size broken", [] { return containerWith ([] (auto& root) { root["config"]["submodels"][1]["model"]["weights"].getArray()->removeLast(); }); },
      "The capture has 130 weights where its shape needs 131" },
    { "models too large together", [] {
          auto root = makeWideWaveNet (6); // 99,585 weights, its condition model 911,809
          // With 55 layers: 55 * 16576 + 129 = 911809. Each model alone is under 1,000,000, but
          // together 99585 + 911809 = 1011394, so the limit applies to the models summed.
          captureReaderSet (root["config"], "condition_dsp", makeWideWaveNet (55));
          return textOf (root); },
      "The capture's models need 1011394 weights, more than 1000000" },
    { "container with weights", [] { return containerWith ([] (auto& root) { root["weights"].getArray()->add (0.5); }); },
      "The capture has 1 weights where its shape needs 0" },
    { "kernel size given twice", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "kernel_sizes", juce::Array<juce::var> { 3, 3 }); }); },
      "The capture's layer array 1 has both \"kernel_size\" and \"kernel_sizes\"" },
    { "kernel sizes too few", [] { return waveNetWith ([] (auto& root) { remove (firstArray (root), "kernel_size"); captureReaderSet (firstArray (root), "kernel_sizes", juce::Array<juce::var> { 3 }); }); },
      "The capture's layer array 1 \"kernel_sizes\" is not a list of one kernel size a layer" },
    { "head kernel missing", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "head", juce::JSON::parse ("{\"out_channels\": 2, \"bias\": false}")); }); },
      "The capture's layer array 1 head has no \"kernel_size\"" },
    { "unknown gating", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "gating_mode", "sometimes"); }); },
      "The capture's layer array 1 \"gating_mode\" \"sometimes\" is not none, gated or blended" },
    { "gating modes too few", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "gating_mode", juce::Array<juce::var> { "gated" }); }); },
      "The capture's layer array 1 \"gating_mode\" is not a list of one mode a layer" },
    { "uneven groups", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "groups_input", 2); }); },
      "The capture's layer array 1 has groups that do not divide its widths" },
    { "slimmable not an object", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "slimmable", "yes"); }); },
      "The capture's layer array 1 \"slimmable\" is not an object" },
    { "blended gating without its weights", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "gating_mode", "blended"); }); },
      "The capture has 131 weights where its shape needs 197" },
    { "FiLM without its weights", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "conv_pre_film", juce::JSON::parse ("{\"active\": true}")); }); },
      "The capture has 131 weights where its shape needs 155" },
    { "FiLM not an object", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "conv_post_film", 3); }); },
      "The capture's layer array 1 \"conv_post_film\" is not an object" },
    { "condition model not a WaveNet", [] { return waveNetWith ([] (auto& root) { captureReaderSet (root["config"], "condition_dsp", makeSmallLstm()); }); },
      unsupported ("a condition model that is not a WaveNet") },
    { "condition model too narrow", [] { return waveNetWith ([] (auto& root) { captureReaderSet (root["config"], "condition_dsp", makeSmallWaveNet()); captureReaderSet (firstArray (root), "condition_size", 2); }); },
      "The capture's layer array 1 takes a condition of 2 channels where its condition model gives 1" },
    { "condition model broken", [] { return waveNetWith ([] (auto& root) { auto inner = makeSmallWaveNet(); captureReaderSet (inner, "version", "0.9.0"); captureReaderSet (root["config"], "condition_dsp", inner); }); },
      "The capture's version 0.9.0 is not one this version plays (0.5 to 0.7)" },
    { "post-stack head incomplete", [] { return waveNetWith ([] (auto& root) { captureReaderSet (root["config"], "head", juce::JSON::parse ("{\"channels\": 2}")); }); },
      "The capture's post-stack head has no \"out_channels\"" },
    { "post-stack head too wide", [] { return waveNetWith ([] (auto& root) { captureReaderSet (root["config"], "head", juce::JSON::parse ("{\"channels\": 2, \"out_channels\": 2, \"kernel_sizes\": [1], \"activation\": \"Tanh\"}")); }); },
      unsupported ("more than one output channel") },
    { "unknown activation", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "activation", "Mish"); }); },
      unsupported ("the activation \"Mish\"") },
    { "PReLU slopes for other widths", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "activation", juce::JSON::parse ("{\"type\": \"PReLU\", \"negative_slopes\": [0.1, 0.2]}")); }); },
      "The capture's layer array 1 has a PReLU with 2 slopes for 3 channels" },
    { "activations too many", [] { return waveNetWith ([] (auto& root) { captureReaderSet (firstArray (root), "activation", juce::Array<juce::var> { "Tanh", "ReLU", "Tanh" }); }); },
      "The capture's layer array 1 \"activation\" is not a list of one activation a layer" },
};

// Each fault in a file gets its own text, and the description read before stays as it was.
TEST (CaptureReader, RefusesEachBadFileWithItsOwnText)
{
    // Each entry first reads a valid LSTM into a fresh description, then reads the bad file over
    // it, checking that a refusal leaves the earlier result untouched.
    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE (refusal.name);
        suvel::CaptureDescription description;
        juce::String status;
        // Sets the description to the known-good LSTM, with architecture lstm and 70 weights; the
        // checks after the refusal rely on these two values.
        ASSERT_TRUE (suvel::readCaptureJson (makeSmallLstm(), description, status)) << status;

        const auto text = refusal.text();
        // Passing raw UTF-8 bytes runs the reader's own JSON parsing, which the "not JSON",
        // "nesting bomb" and "not an object" entries need.
        juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
        EXPECT_FALSE (suvel::readCaptureBytes (bytes, description, status));
        EXPECT_EQ (status, refusal.status);
        // The refused text is usually a WaveNet, so finding lstm and 70 weights here shows the
        // reader did not partly overwrite the description.
        EXPECT_EQ (description.architecture, suvel::CaptureArchitecture::lstm);
        EXPECT_EQ (description.weights.size(), 70u);
    }
}

TEST (CaptureReader, ReadsTheShapeWeightsAndLevels)
{
    suvel::CaptureDescription description;
    juce::String status;
    const auto text = textOf (makeSmallWaveNet());
    ASSERT_TRUE (suvel::readCaptureBytes (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), description, status))
        << status;

    ASSERT_EQ (description.layerArrays.size(), 2u);
    EXPECT_EQ (description.layerArrays[0].channels, 3);
    EXPECT_EQ (description.layerArrays[1].dilations, std::vector<int> { 8 });
    // The two arrays' receptive fields are pinned together at 22 for kernel 3 with dilations {1,
    // 2} and {8}.
    EXPECT_EQ (description.layerArrays[0].receptiveField() + description.layerArrays[1].receptiveField(), 22);
    EXPECT_EQ (description.weights.size(), 131u);
    EXPECT_EQ (description.sampleRate, 48000.0);
    EXPECT_EQ (description.loudness, -20.5);
    EXPECT_EQ (description.inputLevelDbu, 18.3);
    // The WaveNet's metadata gives loudness and input level but no output level, so the optional
    // stays empty rather than taking a default.
    EXPECT_FALSE (description.outputLevelDbu.has_value());
    // Metadata keys the reader does not model, such as gear_make, stay reachable through the
    // description's raw metadata.
    EXPECT_EQ (description.metadata["gear_make"].toString(), "Maker");
}

// A sequence takes the rate of the first model naming one; four levels of nesting still play.
TEST (CaptureReader, ReadsSequences)
{
    suvel::CaptureDescription description;
    juce::String status;
    auto root = makeSequence ({ makeSmallConvNet(), makeSmallLinear() });
    // Both the sequence and its first model lose sample_rate, so the 48000 read must come from the
    // second model, the Linear.
    root.getDynamicObject()->removeProperty ("sample_rate");
    root["config"]["models"][0].getDynamicObject()->removeProperty ("sample_rate");
    ASSERT_TRUE (suvel::readCaptureJson (root, description, status)) << status;
    EXPECT_EQ (description.architecture, suvel::CaptureArchitecture::sequence);
    EXPECT_EQ (description.sampleRate, 48000.0);
    ASSERT_EQ (description.chain.size(), 2u);
    EXPECT_EQ (description.chain[0]->architecture, suvel::CaptureArchitecture::convNet);
    EXPECT_EQ (description.chain[0]->convNet.dilations, (std::vector<int> { 1, 2 }));
    EXPECT_EQ (description.chain[1]->linear.receptiveField, 4);
    // Weights belong to the chained models; the sequence's own list stays empty.
    EXPECT_TRUE (description.weights.empty());

    // Reading into the same description again replaces the previous sequence; four nested
    // sequences are the deepest the reader accepts.
    ASSERT_TRUE (suvel::readCaptureJson (makeNestedLinear (4), description, status)) << status;
    EXPECT_EQ (description.chain[0]->chain[0]->chain[0]->chain[0]->architecture, suvel::CaptureArchitecture::linear);
}

/** A Linear of `taps` taps, every one zero. */
juce::var makeLongLinear (int taps)
{
    // No bias, so the weight count equals the tap count, and 262144 taps also sits at the
    // receptive_field upper bound named in the "Linear of no taps" status.
    auto root = juce::JSON::parse (R"({"version": "0.5.4", "architecture": "Linear", "sample_rate": 48000,
        "config": {"bias": false}})");
    captureReaderSet (root["config"], "receptive_field", taps);
    juce::Array<juce::var> weights;
    // All weights are zero; the load check depends on the shape alone, not the values.
    weights.insertMultiple (0, 0.0, taps);
    captureReaderSet (root, "weights", weights);
    return root;
}

// A capture that one core could not play in real time is refused from its shape, before anything
// is built; a long one well within a core plays, on either vector unit.
TEST (CaptureReader, RefusesACaptureTooHeavyToPlay)
{
    suvel::CaptureDescription description;
    juce::String status;
    // 262144 taps is refused from its shape alone, and only the status's fixed start and end are
    // checked because the percentage between them varies.
    EXPECT_FALSE (suvel::readCaptureJson (makeLongLinear (262144), description, status));
    EXPECT_TRUE (status.startsWith ("The capture is too heavy to play in real time: it would take about ")) << status;
    EXPECT_TRUE (status.endsWith ("% of a processor core, where this version plays captures of up to 50%")) << status;

    // Models one after the other weigh as much together as apart.
    EXPECT_FALSE (suvel::readCaptureJson (makeSequence ({ makeLongLinear (80000), makeLongLinear (80000), makeLongLinear (80000) }),
                                          description, status));
    // Three chained 80000-tap Linears are refused even though one 80000-tap Linear plays below, so
    // the load is summed over the sequence.
    EXPECT_TRUE (status.startsWith ("The capture is too heavy")) << status;

    EXPECT_TRUE (suvel::readCaptureJson (makeLongLinear (80000), description, status)) << status;
}

TEST (CaptureReader, RefusesWhatIsNotARegularFileOfAFewMegabytes)
{
    const auto folder = suvel::test::makeUniqueFolder ("suvel-capture-");
    // The guard deletes the temporary folder on every exit, including an ASSERT that returns early
    // from the test.
    const auto cleanUp = juce::ScopeGuard { [&] { folder.deleteRecursively(); } };

    suvel::CaptureDescription description;
    juce::String status;

    // A path that was never created gives the "does not exist" text, naming only the file name,
    // not the full path.
    EXPECT_FALSE (suvel::readCapture (folder.getChildFile ("none.nam"), description, status));
    EXPECT_EQ (status, "The capture \"none.nam\" does not exist");

    const auto large = folder.getChildFile ("large.nam");
    {
        // The inner scope closes the stream, so the whole file is written before readCapture looks
        // at it.
        juce::FileOutputStream out (large);
        ASSERT_TRUE (out.openedOk());
        // 1 << 20 one-byte spaces make 1 MiB, and 33 writes give 33 MiB, just over the 32 MiB
        // limit the status names.
        const juce::String spaces = juce::String::repeatedString (" ", 1 << 20);
        for (int i = 0; i < 33; ++i)
            out.writeText (spaces, false, false, nullptr);
    }
    EXPECT_FALSE (suvel::readCapture (large, description, status));
    EXPECT_EQ (status, "The capture \"large.nam\" is larger than 32 MiB");

    for (const auto& special : suvel::test::specialFiles)
    {
        SCOPED_TRACE (special.name);
        // Spaces in the kind's name become hyphens to form a plain file name with the .nam
        // extension.
        const auto at = folder.getChildFile (juce::String (special.name).replaceCharacter (' ', '-') + ".nam");
        const suvel::test::PlacedSpecialFile placed (special.kind, at);
        // When the special file cannot be made here, that kind is skipped rather than failed.
        if (! suvel::test::specialFileMade (special, placed.problem))
            continue;

        EXPECT_FALSE (suvel::readCapture (at, description, status));
        // The expected text follows how the file reads: missing, failed, a folder, or otherwise
        // not a regular file.
        if (special.whenRead == suvel::FileRead::missing)
            EXPECT_EQ (status, "The capture \"" + at.getFileName() + "\" does not exist");
        else if (special.whenRead == suvel::FileRead::failed)
            EXPECT_EQ (status, "The capture \"" + at.getFileName() + "\" could not be read");
        else if (at.isDirectory())
            EXPECT_EQ (status, "The capture \"" + at.getFileName() + "\" is a folder");
        else
            EXPECT_EQ (status, "The capture \"" + at.getFileName() + "\" is not a regular file");
    }
    // No read in this test succeeded, so the description keeps the empty weights it started with.
    EXPECT_TRUE (description.weights.empty());
}

struct ExampleCase
{
    const char* name;
    // An empty status means the example must read successfully; anything else is the exact refusal
    // text expected.
    juce::String status; // empty: it plays
};

// The shared examples all play.
TEST (CaptureReader, ReadsEveryExample)
{
    // Without the shared captures the test is skipped rather than failed, using the lstm example
    // as the marker.
    if (! exampleCapture ("lstm").existsAsFile())
        GTEST_SKIP() << "no shared captures";

    const ExampleCase examples[] = {
        { "wavenet_a1_standard", {} },
        { "my_model", {} },
        { "wavenet", {} },
        { "lstm", {} },
        { "A2", {} },
        { "slimmable_container", {} },
        { "wavenet_a2_max", {} },
        { "wavenet_condition_dsp", {} },
        { "slimmable_wavenet", {} },
        { "linear", {} },
        { "convnet", {} },
        { "sequential_wavenet_linear", {} },
        { "sequential_lstm_linear", {} },
        { "sequential_nested", {} },
    };

    for (const auto& example : examples)
    {
        SCOPED_TRACE (example.name);
        suvel::CaptureDescription description;
        juce::String status;
        // readCapture must succeed exactly when the expected status is empty, and the status must
        // match, which is empty for a capture that plays.
        EXPECT_EQ (suvel::readCapture (exampleCapture (example.name), description, status), example.status.isEmpty());
        EXPECT_EQ (status, example.status);
    }
}

} // namespace
