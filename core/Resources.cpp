#include "core/Resources.h"

#include <SuvelBinaryData.h>

#include <cstring>

namespace suvel
{

const char* const resourceIdentifiers[resourceCount] = {
    "parameter_registry_json", "factory_presets_json", "tone_lexicon_json", "suvelamp1_png",
    "suvelamp2_png",           "suvelamp3_png",        "suvelcab_png",      "suvelfx_png",
    "suvelintput_png",         "suvelmod_png",         "suvelotuput_png",   "suvelpreset_png",
    "suvelprompt_png",         "suvelsettings_png",    "outputorlavi_png",  "fxcleanv1_png",
    "modcleanv1_png",          "wordmarkorlavi_png",   "inputorlavi_png",   "amp3orlavi_png",
};

const char* const resourceFileNames[resourceCount] = {
    "parameter_registry.json", "factory_presets.json", "tone_lexicon.json", "suvel-amp-1.png",
    "suvel-amp-2.png",         "suvel-amp-3.png",      "suvel-cab.png",     "suvel-fx.png",
    "suvel-intput.png",        "suvel-mod.png",        "suvel-otuput.png",  "suvel-preset.png",
    "suvel-prompt.png",        "suvel-settings.png",   "output-orlavi.png", "fx-clean-v1.png",
    "mod-clean-v1.png",        "wordmark-orlavi.png",  "input-orlavi.png",  "amp3-orlavi.png",
};

const char* getNamedResource (const char* identifierUtf8, int& sizeInBytes)
{
    sizeInBytes = 0;
    if (identifierUtf8 == nullptr || *identifierUtf8 == 0)
        return nullptr;

    // An exact match first: the generated lookup matches by hash alone and would also accept
    // any other string that happens to share an identifier's hash.
    for (const auto* identifier : resourceIdentifiers)
    {
        if (std::strcmp (identifier, identifierUtf8) != 0)
            continue;

        int size = 0;
        const char* data = SuvelBinary::getNamedResource (identifier, size);
        if (data == nullptr)
            return nullptr;

        sizeInBytes = size;
        return data;
    }

    return nullptr;
}

namespace
{
    // The picture of each artwork slot; null for the slots that stay empty.
    constexpr const char* pageImageFiles[pageImageCount] = {
        "input-orlavi.png", "suvel-amp-1.png",  "suvel-amp-2.png", "amp3-orlavi.png",   "suvel-cab.png",
        nullptr,            "mod-clean-v1.png", nullptr,           "suvel-preset.png",  nullptr,
        nullptr,            "output-orlavi.png", "fx-clean-v1.png", "wordmark-orlavi.png",
    };

    juce::Image decodeResourceFile (const char* fileName)
    {
        for (int i = 0; i < resourceCount; ++i)
        {
            if (std::strcmp (resourceFileNames[i], fileName) != 0)
                continue;

            int size = 0;
            const char* data = getNamedResource (resourceIdentifiers[i], size);
            if (data == nullptr || size <= 4)
                return {};

            // Straight from the bytes: the framework's image cache would keep the pixels alive
            // after the last editor has gone.
            return juce::ImageFileFormat::loadFrom (data, (size_t) size);
        }

        return {};
    }
} // namespace

std::shared_ptr<PageImages> getPageImages()
{
    // Holds no ownership, so the pixels are freed when the last editor lets them go.
    static std::weak_ptr<PageImages> cache;

    if (auto live = cache.lock())
        return live;

    auto images = std::make_shared<PageImages>();
    for (int slot = 0; slot < pageImageCount; ++slot)
        if (const auto* fileName = pageImageFiles[slot])
            (*images)[(size_t) slot] = decodeResourceFile (fileName);

    cache = images;
    return images;
}

} // namespace suvel
