#pragma once

namespace suvel
{
/** One built-in idiom phrase and the lexicon concept it points to. */
struct IdiomPhrase
{
    const char* conceptId;
    const char* phrase;
};

/** English and Serbian/Croatian idioms a guitarist uses for a sound, grouped by concept. */
extern const IdiomPhrase idiomPhrases[83];
} // namespace suvel
