/*
 * Reads capture files into CaptureDescription trees and refuses any this engine cannot play. Bytes
 * are size-checked, parsed as JSON and passed to readCapture. That function checks the common keys
 * and version, dispatches on the architecture name to a reader that fills the shape and counts the
 * weights it needs, then checks the weight list against that count. Containers, sequences and
 * condition models recurse into readCapture with a Nesting that bounds depth and forbids some
 * kinds inside others. readCaptureJson then applies whole-tree limits on weights and estimated
 * processor load.
 */
#include "CaptureReader.h"

#include "CaptureCost.h"
#include "ConvNetLayout.h"
#include "WaveNetLayout.h"

#include "base/files/FileReading.h"
#include "base/text/JsonText.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace suvel
{
namespace
{
// Status text for shapes the reader recognises but the player does not support, kept apart from
// the text for malformed files.
juce::String unsupported (const juce::String& feature)
{
    return "This capture uses " + feature + ", which this version does not play";
}

/** The deepest nesting of the text's arrays and objects, counted outside strings, so that a
    nesting bomb is told apart from text that is merely not JSON. */
int nestingDepth (const juce::MemoryBlock& bytes)
{
    auto* data = static_cast<const char*> (bytes.getData());
    int depth = 0, deepest = 0;
    bool inString = false;

    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        const char ch = data[i];

        // Inside a string a backslash skips the next byte, so an escaped quote does not end the
        // string and brackets within strings are never counted.
        if (inString)
        {
            if (ch == '\\')
                ++i;
            else if (ch == '"')
                inString = false;
        }
        else if (ch == '"')
            inString = true;
        else if (ch == '[' || ch == '{')
            deepest = std::max (deepest, ++depth);
        else if (ch == ']' || ch == '}')
            --depth;
    }

    return deepest;
}

/** Reads typed fields of one JSON object, keeping the first fault's text. */
class FieldReader
{
public:
    // Holds references to the object and to the caller's status string, so both must outlive the
    // reader. Several readers may share one status, and only the first failure among them is
    // recorded.
    FieldReader (const juce::var& objectToRead, juce::String placeToName, juce::String& statusText)
        : object (objectToRead), place (std::move (placeToName)), status (statusText)
    {
    }

    // A key whose value is void counts as absent, so optional keys fall back to their defaults.
    bool has (const char* key) const
    {
        const auto* obj = object.getDynamicObject();
        return obj != nullptr && obj->hasProperty (key) && ! obj->getProperty (key).isVoid();
    }

    // Called only after has() succeeded, so the dynamic object is known to exist.
    const juce::var& get (const char* key) const { return object.getDynamicObject()->getProperty (key); }

    bool integer (const char* key, int minimum, int maximum, int& result, const juce::String& limitText = {})
    {
        if (! has (key))
            return fail ("has no \"" + juce::String (key) + "\"");

        return integerValue (get (key), "\"" + juce::String (key) + "\"", minimum, maximum, result, limitText);
    }

    // Accepts JSON integers and doubles with no fractional part, such as 4.0. The range check runs
    // on the double before narrowing, so a value far beyond int is reported rather than wrapped.
    bool integerValue (const juce::var& value, const juce::String& what, int minimum, int maximum, int& result,
                       const juce::String& limitText = {})
    {
        double number = 0.0;

        if (value.isInt() || value.isInt64())
            number = (double) (juce::int64) value;
        else if (value.isDouble() && std::isfinite ((double) value) && std::floor ((double) value) == (double) value)
            number = (double) value;
        else
            return fail (what + " is not a whole number");

        if (number < minimum || number > maximum)
        {
            // Above the maximum with limitText given, the message names the limit in words ("is N,
            // more than M"); below the minimum the numeric range is always given.
            if (limitText.isNotEmpty() && number > maximum)
                return fail (what + " is " + juce::String ((juce::int64) number) + ", " + limitText);

            return fail (what + " is " + juce::String ((juce::int64) number) + ", outside "
                         + juce::String (minimum) + " to " + juce::String (maximum));
        }

        result = (int) number;
        return true;
    }

    bool boolean (const char* key, bool& result)
    {
        if (! has (key))
            return fail ("has no \"" + juce::String (key) + "\"");

        if (! get (key).isBool())
            return fail ("\"" + juce::String (key) + "\" is not true or false");

        result = (bool) get (key);
        return true;
    }

    // Keeps only the first fault. Later failures still return false but leave status unchanged, so
    // chained checks report the earliest cause.
    bool fail (const juce::String& what)
    {
        if (status.isEmpty())
            status = "The capture's " + place + " " + what;
        return false;
    }

private:
    const juce::var& object;
    juce::String place;
    juce::String& status;
};

// Accepts either a bare name or an object whose "type" names the activation and whose other keys
// hold its parameters; only the object form can carry parameters.
bool readActivation (const juce::var& value, FieldReader& fields, CaptureActivation& activation, juce::String& status)
{
    juce::String name;
    const juce::var* parameters = nullptr;

    if (value.isString())
        name = value.toString();
    else if (value.getDynamicObject() != nullptr && value.getProperty ("type", {}).isString())
    {
        name = value.getProperty ("type", {}).toString();
        parameters = &value;
    }
    else
        return fields.fail ("\"activation\" is not an activation name");

    using Kind = CaptureActivation::Kind;
    // Exact, case-sensitive names; the leaky hard tanh is accepted under both capitalisations.
    static const std::pair<const char*, Kind> names[] = {
        { "Tanh", Kind::tanh },          { "Hardtanh", Kind::hardTanh }, { "ReLU", Kind::relu },
        { "LeakyReLU", Kind::leakyRelu }, { "Sigmoid", Kind::sigmoid },   { "SiLU", Kind::silu },
        { "Hardswish", Kind::hardSwish }, { "Softsign", Kind::softSign }, { "Fasttanh", Kind::fastTanh },
        { "PReLU", Kind::prelu },         { "LeakyHardtanh", Kind::leakyHardTanh }, { "LeakyHardTanh", Kind::leakyHardTanh },
    };

    // Reads an optional finite number into result. An absent or void key leaves the default of the
    // freshly reset activation, and a bare-name activation never reads any parameter.
    const auto number = [&] (const char* key, float& result)
    {
        if (parameters == nullptr || ! parameters->hasProperty (key) || parameters->getProperty (key, {}).isVoid())
            return true;
        const auto value = parameters->getProperty (key, {});
        if (! (value.isDouble() || value.isInt() || value.isInt64()) || ! std::isfinite ((double) value))
            return fields.fail ("\"" + juce::String (key) + "\" is not a number");
        result = (float) (double) value;
        return true;
    };

    for (const auto& [known, kind] : names)
    {
        if (name != known)
            continue;

        // Reset before filling, so nothing from an earlier use of this activation object carries
        // over.
        activation = {};
        activation.kind = kind;
        if ((kind == Kind::leakyRelu || kind == Kind::prelu) && ! number ("negative_slope", activation.slope))
            return false;
        if (kind == Kind::leakyHardTanh
            && ! (number ("min_val", activation.minValue) && number ("max_val", activation.maxValue)
                  && number ("min_slope", activation.minSlope) && number ("max_slope", activation.maxSlope)))
            return false;
        // PReLU may also give one slope per channel. Only the count's bounds are checked here;
        // matching it to the width is left to the callers, which know that width.
        if (kind == Kind::prelu && parameters != nullptr && ! parameters->getProperty ("negative_slopes", {}).isVoid())
        {
            const auto slopes = parameters->getProperty ("negative_slopes", {});
            if (! slopes.isArray() || slopes.size() == 0 || slopes.size() > captureLimits::maxChannels)
                return fields.fail ("\"negative_slopes\" is not a list of slopes");
            for (const auto& value : *slopes.getArray())
            {
                if (! (value.isDouble() || value.isInt() || value.isInt64()) || ! std::isfinite ((double) value))
                    return fields.fail ("\"negative_slopes\" is not a list of slopes");
                activation.slopes.push_back ((float) (double) value);
            }
        }

        return true;
    }

    // An unknown name is cut to 40 characters, so a long string cannot swell the status text.
    status = unsupported ("the activation \"" + name.substring (0, 40) + "\"");
    return false;
}

/** An optional whole number, `fallback` when absent. */
bool optionalInteger (FieldReader& fields, const char* key, int minimum, int maximum, int fallback, int& result)
{
    // The fallback is written first, so an absent key still leaves a defined result, while a
    // present key must pass the range check.
    result = fallback;
    return ! fields.has (key) || fields.integer (key, minimum, maximum, result);
}

/** An optional {"active", ...} object (or a bare true or false). */
bool readSwitchedBlock (const juce::var& value, const juce::String& place, bool defaultActive, juce::String& status,
                        const std::function<bool (FieldReader&)>& readRest, bool& active)
{
    // Void keeps the default and a bare bool sets only the switch. An object without "active"
    // counts as switched on, since giving the block turns it on.
    active = defaultActive;
    if (value.isVoid())
        return true;
    if (value.isBool())
    {
        active = (bool) value;
        return true;
    }

    FieldReader fields (value, place, status);
    if (value.getDynamicObject() == nullptr)
        return fields.fail ("is not an object");
    if (fields.has ("active"))
    {
        if (! fields.boolean ("active", active))
            return false;
    }
    else
        active = true;
    // The block's remaining keys are read only for an object, with a FieldReader that names this
    // block as the place.
    return readRest (fields);
}

/** The keys newer files add to a layer array (bottleneck, gating per layer, grouped convolutions,
    the per-layer 1x1s, FiLM); absent keys keep the classic shape. */
bool readExtendedArrayKeys (const juce::var& array, FieldReader& fields, const juce::String& place, WaveNetLayerArray& layers,
                            juce::String& status)
{
    // Needs layers.dilations already filled, since every per-layer list is checked against that
    // count.
    const auto layerCount = layers.dilations.size();
    const auto tooMany = "more than " + juce::String (captureLimits::maxChannels);

    // A slimmable array can also play narrower, with only its first channels; it plays at its
    // full width here, as the reference players play it unless told otherwise.
    if (fields.has ("slimmable") && fields.get ("slimmable").getDynamicObject() == nullptr)
        return fields.fail ("\"slimmable\" is not an object");

    if (fields.has ("bottleneck") && ! fields.integer ("bottleneck", 1, captureLimits::maxChannels, layers.bottleneck, tooMany))
        return false;

    if (fields.has ("gating_mode"))
    {
        const auto mode = fields.get ("gating_mode");
        juce::Array<juce::var> modes;
        // A single value stands for every layer and is repeated layerCount times; "gated" with
        // three dilations becomes three entries.
        if (mode.isArray())
            modes = *mode.getArray();
        else
            modes.insertMultiple (0, mode, (int) layerCount);
        if ((size_t) modes.size() != layerCount)
            return fields.fail ("\"gating_mode\" is not a list of one mode a layer");

        for (const auto& entry : modes)
        {
            const auto name = entry.toString();
            if (! entry.isString() || (name != "none" && name != "gated" && name != "blended"))
                return fields.fail ("\"gating_mode\" \"" + name.substring (0, 40) + "\" is not none, gated or blended");
            layers.layerGating.push_back (name == "none" ? WaveNetGating::none : name == "gated" ? WaveNetGating::gated : WaveNetGating::blended);
        }

        // One plain mode for every layer is the classic gated flag.
        const auto first = layers.layerGating.front();
        // Blended cannot be expressed by the gated flag, so a uniform blended list stays per
        // layer. A uniform none or gated list collapses into gated and is cleared, and an empty
        // layerGating then means every layer follows gated.
        if (first != WaveNetGating::blended
            && std::all_of (layers.layerGating.begin(), layers.layerGating.end(), [&] (auto g) { return g == first; }))
        {
            layers.gated = first == WaveNetGating::gated;
            layers.layerGating.clear();
        }
    }

    // The secondary activation is read only when at least one layer is gated or blended, since
    // only those layers use it.
    bool anyTwoHalves = layers.gated;
    for (auto g : layers.layerGating)
        anyTwoHalves = anyTwoHalves || g != WaveNetGating::none;

    if (anyTwoHalves && fields.has ("secondary_activation"))
    {
        const auto value = fields.get ("secondary_activation");
        juce::Array<juce::var> entries;
        if (value.isArray())
            entries = *value.getArray();
        else
            entries.insertMultiple (0, value, (int) layerCount);
        if ((size_t) entries.size() != layerCount)
            return fields.fail ("\"secondary_activation\" is not a list of one activation a layer");

        bool allSigmoid = true;
        CaptureActivation sigmoid;
        sigmoid.kind = CaptureActivation::Kind::sigmoid;
        // Every layer first gets a sigmoid, so the list stays index-aligned with the layers even
        // where an entry is skipped as unused, void or empty.
        for (size_t l = 0; l < layerCount; ++l)
        {
            layers.layerSecondary.push_back (sigmoid);
            const auto& entry = entries.getReference ((int) l);
            const bool used = layers.layerGating.empty() ? layers.gated : layers.layerGating[l] != WaveNetGating::none;
            if (! used || entry.isVoid() || (entry.isString() && entry.toString().isEmpty()))
                continue;
            if (! readActivation (entry, fields, layers.layerSecondary.back(), status))
                return false;
            allSigmoid = allSigmoid && layers.layerSecondary.back().kind == CaptureActivation::Kind::sigmoid;
        }
        // A list of nothing but sigmoids equals the default and is dropped, so an empty
        // layerSecondary means sigmoid for every layer.
        if (allSigmoid)
            layers.layerSecondary.clear();
    }

    if (! optionalInteger (fields, "groups_input", 1, captureLimits::maxChannels, 1, layers.groupsInput)
        || ! optionalInteger (fields, "groups_input_mixin", 1, captureLimits::maxChannels, 1, layers.groupsMixin))
        return false;

    bool active = true;
    if (! readSwitchedBlock (array.getProperty ("layer1x1", {}), place + " \"layer1x1\"", true, status,
                             [&] (FieldReader& block) { return optionalInteger (block, "groups", 1, captureLimits::maxChannels, 1, layers.layer1x1Groups); },
                             active))
        return false;
    // The layer 1x1 defaults to on, while the head 1x1 below defaults to off.
    layers.layer1x1Active = active;

    if (! readSwitchedBlock (array.getProperty ("head1x1", {}), place + " \"head1x1\"", false, status,
                             [&] (FieldReader& block)
                             {
                                 // The head 1x1 width defaults to the array's channels, so a
                                 // switched-on block without out_channels keeps the width.
                                 return optionalInteger (block, "out_channels", 1, captureLimits::maxChannels, layers.channels, layers.head1x1OutChannels)
                                        && optionalInteger (block, "groups", 1, captureLimits::maxChannels, 1, layers.head1x1Groups);
                             },
                             active))
        return false;
    layers.head1x1Active = active;
    // Switched off, the head 1x1 width is zeroed even if the block named one.
    if (! active)
        layers.head1x1OutChannels = 0;

    // Indexed by site in the loop below, so it must hold at least filmSites names in the order of
    // the films array.
    static const char* const filmKeys[] = { "conv_pre_film", "conv_post_film", "input_mixin_pre_film", "input_mixin_post_film",
                                            "activation_pre_film", "activation_post_film", "layer1x1_post_film", "head1x1_post_film" };
    for (int site = 0; site < WaveNetLayerArray::filmSites; ++site)
    {
        auto& film = layers.films[site];
        if (! readSwitchedBlock (array.getProperty (filmKeys[site], {}), place + " \"" + filmKeys[site] + "\"", false, status,
                                 [&] (FieldReader& block)
                                 {
                                     if (block.has ("shift") && ! block.boolean ("shift", film.shift))
                                         return false;
                                     return optionalInteger (block, "groups", 1, captureLimits::maxChannels, 1, film.groups);
                                 },
                                 film.active))
            return false;
    }

    // Every grouped block must split its inputs and outputs evenly.
    const int c = layers.channels, b = layers.bottleneckWidth();
    // Checks each layer's grouped blocks as waveNetLayerWeights lays them out; the optional 1x1
    // and FiLM blocks are checked only when present.
    bool even = true;
    for (size_t l = 0; l < layerCount; ++l)
    {
        const auto blocks = waveNetLayerWeights (layers, l);
        even = even && blocks.convolution.splitsEvenly() && blocks.mixin.splitsEvenly();
        for (const auto* block : { &blocks.layer1x1, &blocks.head1x1 })
            even = even && (! block->has_value() || (*block)->splitsEvenly());
        for (const auto& film : blocks.films)
            even = even && (! film.has_value() || film->splitsEvenly());
    }
    if (! even)
        return fields.fail ("has groups that do not divide its widths");
    if (! layers.layer1x1Active && b != c)
        return fields.fail ("has no layer 1x1 but a bottleneck narrower than its channels");

    // Slopes a channel must be as many as the channels they act on.
    for (size_t l = 0; l < layerCount; ++l)
    {
        // Per-channel PReLU slopes act on the bottleneck width b, so their count must equal b; an
        // empty list means the single negative_slope.
        const auto& primary = layers.activationOf (l);
        if (primary.kind == CaptureActivation::Kind::prelu && ! primary.slopes.empty() && (int) primary.slopes.size() != b)
            return fields.fail ("has a PReLU with " + juce::String ((int) primary.slopes.size()) + " slopes for " + juce::String (b) + " channels");
        if (! layers.layerSecondary.empty() && layers.layerSecondary[l].kind == CaptureActivation::Kind::prelu
            && ! layers.layerSecondary[l].slopes.empty() && (int) layers.layerSecondary[l].slopes.size() != b)
            return fields.fail ("has a PReLU with " + juce::String ((int) layers.layerSecondary[l].slopes.size()) + " slopes for " + juce::String (b) + " channels");
    }
    return true;
}

/** The width of a WaveNet's output: its post-stack head's, else its last array's head. */
int outputWidth (const CaptureDescription& waveNet)
{
    // Needs at least one layer array, which readWaveNet ensures before it calls this.
    return waveNet.postHead.has_value() ? waveNet.postHead->outChannels : waveNet.layerArrays.back().headSize;
}

/** Where a model sits in the file: how many models enclose it, and which kinds. */
struct Nesting
{
    int depth = 0;
    bool inCondition = false, inContainer = false;

    // Returns a copy one level deeper that keeps both kind flags, so a model inside a condition
    // inside a container knows both.
    Nesting inside() const noexcept { return { depth + 1, inCondition, inContainer }; }
};

// anyOutputs lets a WaveNet give an output of any width; it is set only for condition models,
// whose output becomes the condition.
bool readCapture (const juce::var& root, CaptureDescription& description, juce::String& status, Nesting nesting, bool anyOutputs = false);

/** `outputs`: the width the caller takes from the model, 0 for any. */
bool readWaveNet (const juce::var& config, CaptureDescription& result, juce::int64& expectedWeights, juce::String& status,
                  Nesting nesting, int outputs)
{
    const auto tooMany = "more than " + juce::String (captureLimits::maxChannels);
    const auto tooLong = "more than " + juce::String (captureLimits::maxKernelSize);
    // Without a condition model the condition is the input sound itself, one channel wide.
    int conditionWidth = 1;

    if (config.hasProperty ("condition_dsp") && ! config.getProperty ("condition_dsp", {}).isVoid())
    {
        // A model of its own computes the condition from the input.
        if (nesting.inCondition)
            return (status = unsupported ("condition models inside condition models")), false;
        auto condition = std::make_shared<CaptureDescription>();
        auto conditionNesting = nesting.inside();
        conditionNesting.inCondition = true;
        if (! readCapture (config.getProperty ("condition_dsp", {}), *condition, status, conditionNesting, true))
            return false;
        if (condition->architecture != CaptureArchitecture::waveNet)
            return (status = unsupported ("a condition model that is not a WaveNet")), false;
        // Rates are compared only when both are given, with half a hertz of tolerance;
        // result.sampleRate already holds the enclosing file's own rate here.
        if (condition->sampleRate > 0.0 && result.sampleRate > 0.0 && std::abs (condition->sampleRate - result.sampleRate) > 0.5)
            return (status = "The capture's condition model was trained at another sample rate than the capture"), false;
        conditionWidth = outputWidth (*condition);
        result.conditionModel = std::move (condition);
    }

    const auto arrays = config.getProperty ("layers", {});
    if (! arrays.isArray())
        return (status = config.hasProperty ("layers") ? "The capture's \"layers\" is not a list"
                                                       : "The capture's config has no \"layers\""), false;
    if (arrays.size() == 0 || arrays.size() > captureLimits::maxLayers)
        return (status = "The capture has " + juce::String (arrays.size()) + " layer arrays"), false;

    expectedWeights = 1; // the head scale
    // Both accumulate across arrays, so the layer and look-back limits apply to the whole stack,
    // not to each array alone.
    juce::int64 totalLayers = 0, receptiveField = 0;

    for (int a = 0; a < arrays.size(); ++a)
    {
        const auto& array = arrays[a];
        const auto place = "layer array " + juce::String (a + 1);
        FieldReader fields (array, place, status);

        if (array.getDynamicObject() == nullptr)
            return fields.fail ("is not an object");

        WaveNetLayerArray layers;

        if (! fields.integer ("input_size", 1, captureLimits::maxChannels, layers.inputSize, tooMany)
            || ! fields.integer ("condition_size", 1, captureLimits::maxChannels, layers.conditionSize, tooMany)
            || ! fields.integer ("channels", 1, captureLimits::maxChannels, layers.channels, tooMany))
            return false;

        // kernel_sizes (per layer) and kernel_size (shared) exclude each other; the per-layer list
        // is read after dilations, once the layer count is known.
        if (fields.has ("kernel_sizes"))
        {
            if (fields.has ("kernel_size"))
                return fields.fail ("has both \"kernel_size\" and \"kernel_sizes\"");
        }
        else if (! fields.integer ("kernel_size", 1, captureLimits::maxKernelSize, layers.kernelSize, tooLong))
            return false;

        if (fields.has ("head"))
        {
            // The newer head: a dilated convolution over the head sum.
            const auto head = fields.get ("head");
            FieldReader headFields (head, place + " head", status);
            if (head.getDynamicObject() == nullptr)
                return fields.fail ("\"head\" is not an object");
            if (! headFields.integer ("out_channels", 1, captureLimits::maxChannels, layers.headSize, tooMany)
                || ! headFields.integer ("kernel_size", 1, captureLimits::maxKernelSize, layers.headKernelSize, tooLong)
                || ! headFields.boolean ("bias", layers.headBias)
                || (headFields.has ("head_dilation")
                    && ! headFields.integer ("head_dilation", 1, captureLimits::maxDilation, layers.headDilation,
                                             "more than " + juce::String (captureLimits::maxDilation))))
                return false;
        }
        else if (! fields.integer ("head_size", 1, captureLimits::maxChannels, layers.headSize, tooMany)
                 || ! fields.boolean ("head_bias", layers.headBias))
            return false;

        // gating_mode takes precedence over gated and is read later, in readExtendedArrayKeys.
        if (! fields.has ("gating_mode") && fields.has ("gated") && ! fields.boolean ("gated", layers.gated))
            return false;

        if (! fields.has ("dilations"))
            return fields.fail ("has no \"dilations\"");
        const auto dilations = fields.get ("dilations");
        if (! dilations.isArray() || dilations.size() == 0)
            return fields.fail ("\"dilations\" is not a list of whole numbers");
        // The running total is checked before the dilations are read, so an oversized list is
        // refused without reading it.
        totalLayers += dilations.size();
        if (totalLayers > captureLimits::maxLayers)
            return fields.fail ("makes more than " + juce::String (captureLimits::maxLayers) + " layers");

        for (const auto& value : *dilations.getArray())
        {
            int dilation = 1;
            if (! fields.integerValue (value, "dilation", 1, captureLimits::maxDilation, dilation,
                                       "more than " + juce::String (captureLimits::maxDilation)))
                return false;
            layers.dilations.push_back (dilation);
        }

        if (fields.has ("kernel_sizes"))
        {
            const auto sizes = fields.get ("kernel_sizes");
            if (! sizes.isArray() || sizes.size() != dilations.size())
                return fields.fail ("\"kernel_sizes\" is not a list of one kernel size a layer");
            for (const auto& value : *sizes.getArray())
            {
                int size = 1;
                if (! fields.integerValue (value, "kernel size", 1, captureLimits::maxKernelSize, size, tooLong))
                    return false;
                layers.layerKernelSizes.push_back (size);
            }
            layers.kernelSize = layers.layerKernelSizes.front();
        }

        if (! fields.has ("activation"))
            return fields.fail ("has no \"activation\"");
        const auto activation = fields.get ("activation");
        if (activation.isArray())
        {
            if (activation.size() != dilations.size())
                return fields.fail ("\"activation\" is not a list of one activation a layer");
            for (const auto& value : *activation.getArray())
            {
                layers.layerActivations.emplace_back();
                if (! readActivation (value, fields, layers.layerActivations.back(), status))
                    return false;
            }
            layers.activation = layers.layerActivations.front();
        }
        else if (! readActivation (activation, fields, layers.activation, status))
            return false;

        if (! readExtendedArrayKeys (array, fields, place, layers, status))
            return false;

        // The first array reads the mono sound. Each later array must take the previous array's
        // channels as input, and its head input must match the previous head's width.
        if (a == 0 && layers.inputSize != 1)
            return fields.fail ("takes " + juce::String (layers.inputSize) + " input channels where the sound has 1");
        if (a > 0)
        {
            const auto& previous = result.layerArrays.back();
            if (layers.inputSize != previous.channels || layers.headInputWidth() != previous.headSize)
                return fields.fail ("does not fit the widths of the array before it");
        }
        if (layers.conditionSize != conditionWidth)
            return fields.fail ("takes a condition of " + juce::String (layers.conditionSize) + " channels where "
                                + (result.conditionModel != nullptr ? "its condition model gives " : "the sound has ")
                                + juce::String (conditionWidth));

        // Each array's look-back adds to the stack's: two arrays of 1000 samples each give 2000,
        // which must stay within the limit.
        receptiveField += layers.receptiveField();
        if (receptiveField > captureLimits::maxReceptiveField)
            return fields.fail ("looks back further than " + juce::String (captureLimits::maxReceptiveField) + " samples");

        expectedWeights += waveNetArrayWeightCount (layers);
        result.layerArrays.push_back (std::move (layers));
    }

    const auto head = config.getProperty ("head", {});
    if (! head.isVoid())
    {
        FieldReader fields (head, "post-stack head", status);
        WaveNetPostHead post;
        // The post-stack head reads the last array's head output; in_channels is optional and only
        // checked against that width.
        const int lastWidth = result.layerArrays.back().headSize;
        int inChannels = lastWidth;
        if (head.getDynamicObject() == nullptr)
            return fields.fail ("is not an object");
        if (! fields.integer ("channels", 1, captureLimits::maxChannels, post.channels, tooMany)
            || ! fields.integer ("out_channels", 1, captureLimits::maxChannels, post.outChannels, tooMany)
            || (fields.has ("in_channels") && ! fields.integer ("in_channels", 1, captureLimits::maxChannels, inChannels, tooMany)))
            return false;
        if (inChannels != lastWidth)
            return fields.fail ("takes " + juce::String (inChannels) + " channels where the last array gives " + juce::String (lastWidth));

        const auto sizes = fields.has ("kernel_sizes") ? fields.get ("kernel_sizes") : juce::var();
        // At most 64 convolutions; each lengthens the look-back by its kernel size minus one.
        if (! sizes.isArray() || sizes.size() == 0 || sizes.size() > 64)
            return fields.fail ("\"kernel_sizes\" is not a list of kernel sizes");
        for (const auto& value : *sizes.getArray())
        {
            int size = 1;
            if (! fields.integerValue (value, "kernel size", 1, captureLimits::maxKernelSize, size, tooLong))
                return false;
            post.kernelSizes.push_back (size);
            receptiveField += size - 1;
        }
        if (! fields.has ("activation"))
            return fields.fail ("has no \"activation\"");
        if (! readActivation (fields.get ("activation"), fields, post.activation, status))
            return false;
        if (post.activation.kind == CaptureActivation::Kind::prelu && post.activation.slopes.size() > 1)
            return (status = unsupported ("a post-stack head with a slope a channel")), false;

        // Each convolution has out*in*kernel weights and a bias per output. Last width 8, channels
        // 16, out_channels 1 and kernels 3 and 1 give 16*8*3+16 = 400 and then 1*16*1+1 = 17.
        juce::int64 in = lastWidth;
        for (size_t i = 0; i < post.kernelSizes.size(); ++i)
        {
            const juce::int64 out = i + 1 == post.kernelSizes.size() ? post.outChannels : post.channels;
            expectedWeights += out * in * post.kernelSizes[i] + out;
            in = out;
        }
        result.postHead = std::move (post);
    }

    // Checked last, because the post-stack head may change the output width.
    if (outputs > 0 && outputWidth (result) != outputs)
        return (status = unsupported ("more than one output channel")), false;

    return true;
}

bool readLstm (const juce::var& config, CaptureDescription& result, juce::int64& expectedWeights, juce::String& status)
{
    FieldReader fields (config, "config", status);
    const auto tooMany = "more than " + juce::String (captureLimits::maxChannels);
    auto& shape = result.lstm;

    if (! fields.integer ("input_size", 1, captureLimits::maxChannels, shape.inputSize, tooMany)
        || ! fields.integer ("hidden_size", 1, captureLimits::maxChannels, shape.hiddenSize, tooMany)
        || ! fields.integer ("num_layers", 1, captureLimits::maxChannels, shape.numLayers, tooMany))
        return false;

    int channels = 1;
    // Only one channel in and out. A malformed value keeps the field fault; an otherwise valid
    // width other than 1 gets the unsupported text.
    for (auto* key : { "in_channels", "out_channels" })
        if (fields.has (key) && (! fields.integer (key, 1, captureLimits::maxChannels, channels, tooMany) || channels != 1))
            return status.isEmpty() ? ((status = unsupported ("more than one channel in or out")), false) : false;

    if (shape.inputSize != 1)
        return fields.fail ("takes " + juce::String (shape.inputSize) + " inputs where the sound has 1");

    // Each layer adds 4h times its input width plus h, and 6h more; a head of h weights and a bias
    // follows. With h 16, one layer and input 1: 4*16*17 + 96 = 1184, then 17 more gives 1201.
    const juce::int64 h = shape.hiddenSize;
    expectedWeights = 0;
    for (int l = 0; l < shape.numLayers; ++l)
        expectedWeights += 4 * h * ((l == 0 ? shape.inputSize : h) + h) + 6 * h;
    expectedWeights += h + 1;
    return true;
}

// Anything that is not a finite number reads as absent, so odd metadata never fails the file.
std::optional<double> optionalNumber (const juce::var& metadata, const char* key)
{
    const auto value = metadata.getProperty (key, {});
    if ((value.isDouble() || value.isInt() || value.isInt64()) && std::isfinite ((double) value))
        return (double) value;
    return std::nullopt;
}

bool readVersion (const juce::var& value, juce::String& status)
{
    const auto text = value.toString();
    const auto parts = juce::StringArray::fromTokens (text, ".", {});

    // Requires three dot-separated runs of at most nine digits each, so getIntValue cannot
    // overflow: "0.6.1" passes, while "0.6" and "v0.6.1" do not.
    bool wellFormed = value.isString() && parts.size() == 3;
    for (const auto& part : parts)
        wellFormed = wellFormed && part.isNotEmpty() && part.length() <= 9 && part.containsOnly ("0123456789");

    if (! wellFormed)
        return (status = "The capture's version \"" + text.substring (0, 40) + "\" is not a version number"), false;

    // Only the major and minor parts are checked; the patch may be any digits.
    const int major = parts[0].getIntValue(), minor = parts[1].getIntValue();
    if (major != 0 || minor < 5 || minor > 7)
        return (status = "The capture's version " + text + " is not one this version plays (0.5 to 0.7)"), false;

    return true;
}


/** A container's sizes: each a whole capture of its own, played below its "max_value". */
bool readContainer (const juce::var& config, CaptureDescription& result, juce::String& status, Nesting nesting)
{
    // Containers cannot nest; each size is read one level deeper with the container flag set.
    if (nesting.inContainer)
        return (status = unsupported ("a container inside a container")), false;
    auto sizeNesting = nesting.inside();
    sizeNesting.inContainer = true;

    const auto submodels = config.getProperty ("submodels", {});
    if (! submodels.isArray() || submodels.size() == 0 || submodels.size() > 16)
        return (status = "The capture's \"submodels\" is not a list of up to 16 sizes"), false;

    juce::int64 totalWeights = 0;
    for (int i = 0; i < submodels.size(); ++i)
    {
        const auto& entry = submodels[i];
        const auto place = "size " + juce::String (i + 1);
        FieldReader fields (entry, place, status);
        if (entry.getDynamicObject() == nullptr)
            return fields.fail ("is not an object");

        const auto maxValue = entry.getProperty ("max_value", {});
        if (! (maxValue.isDouble() || maxValue.isInt() || maxValue.isInt64()) || ! std::isfinite ((double) maxValue))
            return fields.fail ("\"max_value\" is not a number");
        // max_value must rise strictly, which captureForSize relies on when it takes the first
        // size above the requested one.
        if (! result.submodels.empty() && ! ((double) maxValue > result.submodels.back().maxValue))
            return fields.fail ("\"max_value\" is not above the size before it");

        auto submodel = std::make_shared<CaptureDescription>();
        if (! readCapture (entry.getProperty ("model", {}), *submodel, status, sizeNesting))
            return false;
        if (submodel->sampleRate > 0.0 && result.sampleRate > 0.0 && std::abs (submodel->sampleRate - result.sampleRate) > 0.5)
            return fields.fail ("was trained at another sample rate than the capture");

        // The sizes' weights are summed, so many moderate sizes are still refused when together
        // they pass the limit.
        totalWeights += (juce::int64) submodel->weights.size();
        if (totalWeights > captureLimits::maxWeights)
            return (status = "The capture's sizes need more than " + juce::String (captureLimits::maxWeights) + " weights"), false;
        result.submodels.push_back ({ (double) maxValue, std::move (submodel) });
    }

    // The largest size must reach 1, so the sizes cover the whole 0 to 1 range.
    if (result.submodels.back().maxValue < 1.0)
        return (status = "The capture's largest size ends below 1"), false;
    return true;
}

bool readSampleRate (const juce::var& root, double& sampleRate, juce::String& status)
{
    // The rate is optional; when absent or void, sampleRate keeps its value, and callers treat a
    // value not above 0 as not given.
    if (root.hasProperty ("sample_rate") && ! root["sample_rate"].isVoid())
    {
        const auto rate = root["sample_rate"];
        if (! (rate.isDouble() || rate.isInt() || rate.isInt64()) || ! ((double) rate >= 8000.0 && (double) rate <= 768000.0))
            return (status = "The capture's \"sample_rate\" is not a sample rate"), false;
        sampleRate = (double) rate;
    }
    return true;
}

/** Refuses "in_channels" and "out_channels" other than the one channel the sound has. */
bool readMonoChannels (FieldReader& fields, juce::String& status)
{
    int channels = 1;
    for (auto* key : { "in_channels", "out_channels" })
        if (fields.has (key) && (! fields.integer (key, 1, captureLimits::maxChannels, channels) || channels != 1))
            return status.isEmpty() ? ((status = unsupported ("more than one channel in or out")), false) : false;
    return true;
}

bool readLinear (const juce::var& config, CaptureDescription& result, juce::int64& expectedWeights, juce::String& status)
{
    FieldReader fields (config, "config", status);
    auto& shape = result.linear;
    const auto tooLong = "more than " + juce::String (captureLimits::maxReceptiveField);

    if (! fields.integer ("receptive_field", 1, captureLimits::maxReceptiveField, shape.receptiveField, tooLong)
        || ! fields.boolean ("bias", shape.bias) || ! readMonoChannels (fields, status))
        return false;

    // The engine a file asks for changes nothing but rounding; every one plays the same sum.
    if (fields.has ("implementation"))
    {
        // Compared after lowercasing, so "FFT" matches. A non-string is refused even when its text
        // would match.
        const auto engine = fields.get ("implementation").toString().toLowerCase();
        static const char* const known[] = { "auto", "direct", "legacy", "old", "fft", "partitioned_fft", "partitioned-fft" };
        if (! fields.get ("implementation").isString()
            || std::none_of (std::begin (known), std::end (known), [&] (const char* name) { return engine == name; }))
            return fields.fail ("\"implementation\" is not auto, direct or fft");
    }

    // One weight per sample of look-back, plus the bias if any: a receptive field of 256 with bias
    // needs 257.
    expectedWeights = shape.receptiveField + (shape.bias ? 1 : 0);
    return true;
}

bool readConvNet (const juce::var& config, CaptureDescription& result, juce::int64& expectedWeights, juce::String& status)
{
    FieldReader fields (config, "config", status);
    auto& shape = result.convNet;
    const auto tooMany = "more than " + juce::String (captureLimits::maxChannels);

    if (! fields.integer ("channels", 1, captureLimits::maxChannels, shape.channels, tooMany)
        || ! fields.boolean ("batchnorm", shape.batchnorm) || ! readMonoChannels (fields, status))
        return false;

    int groups = 1;
    if (fields.has ("groups") && ! fields.integer ("groups", 1, captureLimits::maxChannels, groups))
        return false;
    // The input is a single channel, which no group count but 1 can split.
    if (groups != 1)
        return fields.fail ("\"groups\" is " + juce::String (groups) + ", which cannot split a one-channel input");

    if (! fields.has ("dilations"))
        return fields.fail ("has no \"dilations\"");
    const auto dilations = fields.get ("dilations");
    if (! dilations.isArray() || dilations.size() == 0)
        return fields.fail ("\"dilations\" is not a list of whole numbers");
    if (dilations.size() > captureLimits::maxLayers)
        return fields.fail ("makes more than " + juce::String (captureLimits::maxLayers) + " layers");

    // Summed only for the limit: dilations 1, 2, 4 and 8 count as 15.
    juce::int64 receptiveField = 0;
    for (const auto& value : *dilations.getArray())
    {
        int dilation = 1;
        if (! fields.integerValue (value, "dilation", 1, captureLimits::maxDilation, dilation,
                                   "more than " + juce::String (captureLimits::maxDilation)))
            return false;
        shape.dilations.push_back (dilation);
        receptiveField += dilation;
    }
    if (receptiveField > captureLimits::maxReceptiveField)
        return fields.fail ("looks back further than " + juce::String (captureLimits::maxReceptiveField) + " samples");

    if (! fields.has ("activation"))
        return fields.fail ("has no \"activation\"");
    if (! readActivation (fields.get ("activation"), fields, shape.activation, status))
        return false;
    const auto& slopes = shape.activation.slopes;
    // Per-channel slopes must match the channel count; an empty list means the single
    // negative_slope.
    if (shape.activation.kind == CaptureActivation::Kind::prelu && ! slopes.empty() && (int) slopes.size() != shape.channels)
        return fields.fail ("has a PReLU with " + juce::String ((int) slopes.size()) + " slopes for " + juce::String (shape.channels) + " channels");

    expectedWeights = convNetWeightCount (shape);
    return true;
}

/** A sequence's models, each a whole capture of its own, played one into the next. They must
    agree on the rate where they name one. */
bool readSequence (const juce::var& config, CaptureDescription& result, juce::String& status, Nesting nesting)
{
    const auto models = config.getProperty ("models", {});
    if (! models.isArray() || models.size() == 0 || models.size() > 16)
        return (status = "The capture's \"models\" is not a list of up to 16 models"), false;

    // Remembers whether the file itself named the rate, only to word the mismatch message.
    const bool rateGiven = result.sampleRate > 0.0;
    for (int i = 0; i < models.size(); ++i)
    {
        auto model = std::make_shared<CaptureDescription>();
        if (! readCapture (models[i], *model, status, nesting.inside()))
            return false;

        // When the file names no rate, the first model that names one sets it. Every later rate
        // must then equal it exactly.
        if (model->sampleRate > 0.0)
        {
            if (result.sampleRate <= 0.0)
                result.sampleRate = model->sampleRate;
            else if (model->sampleRate != result.sampleRate)
                return (status = "The capture's model " + juce::String (i + 1) + " was trained at "
                                 + juce::String (model->sampleRate) + " Hz where "
                                 + (rateGiven ? juce::String ("the capture") : juce::String ("a model before it")) + " names "
                                 + juce::String (result.sampleRate) + " Hz"), false;
        }
        result.chain.push_back (std::move (model));
    }
    return true;
}

bool readCapture (const juce::var& root, CaptureDescription& description, juce::String& status, Nesting nesting, bool anyOutputs)
{
    // Depth grows by one per enclosing container, sequence or condition model, starting at 0 for
    // the file.
    if (nesting.depth > captureLimits::maxNesting)
        return (status = unsupported ("models nested more than " + juce::String (captureLimits::maxNesting) + " deep")), false;

    if (root.getDynamicObject() == nullptr)
        return (status = "The file is not a capture: its JSON text is not an object"), false;

    // All four keys must exist, even for containers and sequences, whose own weight list must then
    // be empty.
    for (auto* key : { "version", "architecture", "config", "weights" })
        if (! root.hasProperty (key))
            return (status = "The file is not a capture: it has no \"" + juce::String (key) + "\""), false;

    if (! readVersion (root["version"], status))
        return false;

    const auto architectureName = root["architecture"];
    if (! architectureName.isString())
        return (status = "The capture's \"architecture\" is not a name"), false;

    const auto config = root["config"];
    if (config.getDynamicObject() == nullptr)
        return (status = "The capture's \"config\" is not an object"), false;

    const auto name = architectureName.toString();

    // Filled locally and moved out only on success, so a failed read leaves description untouched.
    CaptureDescription result;
    result.version = root["version"].toString();
    juce::int64 expectedWeights = 0;
    if (! readSampleRate (root, result.sampleRate, status))
        return false;

    if (name == "SlimmableContainer")
    {
        result.architecture = CaptureArchitecture::container;
        if (! readContainer (config, result, status, nesting))
            return false;
        // A container without its own rate takes its largest size's rate.
        if (result.sampleRate <= 0.0)
            result.sampleRate = result.submodels.back().description->sampleRate;
    }
    else if (name == "WaveNet")
    {
        result.architecture = CaptureArchitecture::waveNet;
        // Only condition models may give more than one output; a WaveNet anywhere else must give
        // one.
        if (! readWaveNet (config, result, expectedWeights, status, nesting, anyOutputs ? 0 : 1))
            return false;
    }
    else if (name == "LSTM")
    {
        result.architecture = CaptureArchitecture::lstm;
        if (! readLstm (config, result, expectedWeights, status))
            return false;
    }
    else if (name == "Linear")
    {
        result.architecture = CaptureArchitecture::linear;
        if (! readLinear (config, result, expectedWeights, status))
            return false;
    }
    else if (name == "ConvNet")
    {
        result.architecture = CaptureArchitecture::convNet;
        if (! readConvNet (config, result, expectedWeights, status))
            return false;
    }
    else if (name == "Sequential")
    {
        result.architecture = CaptureArchitecture::sequence;
        if (! readSequence (config, result, status, nesting))
            return false;
    }
    else
        return (status = "The capture's architecture \"" + name.substring (0, 40) + "\" is unknown"), false;

    // Refused on the count alone, before the weight list is walked.
    if (expectedWeights > captureLimits::maxWeights)
        return (status = "The capture's shape needs " + juce::String (expectedWeights) + " weights, more than "
                         + juce::String (captureLimits::maxWeights)), false;

    const auto weights = root["weights"];
    if (! weights.isArray())
        return (status = "The capture's \"weights\" is not a list of numbers"), false;
    // Must match exactly. Containers and sequences leave the count at 0, so their models carry all
    // the weights.
    if (weights.size() != expectedWeights)
        return (status = "The capture has " + juce::String (weights.size()) + " weights where its shape needs "
                         + juce::String (expectedWeights)), false;

    result.weights.reserve ((size_t) weights.size());
    for (int i = 0; i < weights.size(); ++i)
    {
        const auto& value = weights[i];
        if (! (value.isDouble() || value.isInt() || value.isInt64()))
            return (status = "The capture's weight " + juce::String (i + 1) + " is not a number"), false;

        // Checked after narrowing, so it is the float that must be finite.
        const auto weight = (float) (double) value;
        if (! std::isfinite (weight))
            return (status = "The capture's weight " + juce::String (i + 1) + " is not a finite number"), false;
        result.weights.push_back (weight);
    }

    if (root["metadata"].getDynamicObject() != nullptr)
    {
        // The whole metadata object is kept; only the three levels are read out, each optional.
        result.metadata = root["metadata"];
        result.loudness = optionalNumber (result.metadata, "loudness");
        result.inputLevelDbu = optionalNumber (result.metadata, "input_level_dbu");
        result.outputLevelDbu = optionalNumber (result.metadata, "output_level_dbu");
    }

    description = std::move (result);
    return true;
}

/** Weights of the capture with its sizes and condition models. */
juce::int64 allWeights (const CaptureDescription& description)
{
    // Adds the weights of every description in the tree: condition model, sizes and chained
    // models, recursively.
    auto total = (juce::int64) description.weights.size();
    if (description.conditionModel != nullptr)
        total += allWeights (*description.conditionModel);
    for (const auto& submodel : description.submodels)
        total += allWeights (*submodel.description);
    for (const auto& model : description.chain)
        total += allWeights (*model);
    return total;
}
} // namespace

bool readCaptureJson (const juce::var& root, CaptureDescription& description, juce::String& status)
{
    // Cleared so the first-fault rule of FieldReader starts afresh for each file.
    status = {};
    CaptureDescription result;
    if (! readCapture (root, result, status, {}))
        return false;

    // readCapture limits one description at a time; this sum covers the whole tree, so many models
    // that each pass can still be refused.
    const auto total = allWeights (result);
    if (total > captureLimits::maxWeights)
        return (status = "The capture's models need " + juce::String (total) + " weights, more than "
                         + juce::String (captureLimits::maxWeights)), false;

    const auto share = estimatedCoreShare (result);
    // The load estimate is taken on the whole checked tree, after every shape and count is known
    // to be valid.
    if (share > maxCaptureCoreShare)
        return (status = "The capture is too heavy to play in real time: it would take about " + juce::String (juce::roundToInt (share * 100.0))
                         + "% of a processor core, where this version plays captures of up to "
                         + juce::String (juce::roundToInt (maxCaptureCoreShare * 100.0)) + "%"), false;

    description = std::move (result);
    return true;
}

bool readCaptureBytes (const juce::MemoryBlock& bytes, CaptureDescription& description, juce::String& status)
{
    // Checked before parsing, so the parser never sees text above the limit.
    if ((juce::int64) bytes.getSize() > captureLimits::maxFileBytes)
        return (status = "The capture is larger than 32 MiB"), false;

    const auto root = parseJsonFile (bytes);
    if (root.isVoid())
    {
        // The depth is measured only after parsing fails, to tell too-deep nesting from text that
        // is not JSON at all.
        status = nestingDepth (bytes) > maxJsonDepth ? "The file is not a capture: its JSON text is nested too deeply"
                                                     : "The file is not a capture: it is not JSON text";
        return false;
    }

    return readCaptureJson (root, description, status);
}

bool readCapture (const juce::File& file, CaptureDescription& description, juce::String& status)
{
    const auto name = "\"" + file.getFileName() + "\"";
    juce::MemoryBlock bytes;

    // Reads at most the file limit; any outcome but ok becomes a status that names the file.
    const auto read = readRegularFile (file, captureLimits::maxFileBytes, bytes);

    if (read == FileRead::ok)
        return readCaptureBytes (bytes, description, status);

    status = describeFileRead (read, "The capture " + name, file.isDirectory(), captureLimits::maxFileBytes);
    return false;
}

} // namespace suvel
