/*
 * Defines the built-in table of short phrases a guitarist might use for a tone, each paired with
 * the id of the concept it points to. The entries of one concept sit together under a comment
 * naming it, and most groups mix English phrases with phrases spelled without diacritics. Every
 * phrase is lowercase with no punctuation. Both fields point to string literals that last for the
 * whole program, so the table owns nothing and needs no setup before use.
 */
#include "search/IdiomPhrases.h"

namespace suvel
{
// The count of 83 must match the extern declaration, and there are exactly 83 entries over 23
// concepts. Adding a phrase without raising both counts fails to compile with too many
// initializers, while fewer entries than the count would leave the last ones with null conceptId
// and phrase. The groups run from two phrases (bright, body, reverb, chorus, tremolo, motion,
// high_gain, fingerstyle) up to eight (ambient). Delay is the only group with three.
const IdiomPhrase idiomPhrases[83] = {
    // clean
    { "clean", "da se cuje svaki ton" },
    { "clean", "bez ikakvog izoblicenja" },
    { "clean", "kao gitara direktno u pojacalo" },
    { "clean", "no breakup at all" },
    { "clean", "without any distortion" },
    { "clean", "clear undistorted guitar" },
    // crunch
    { "crunch", "kad udarim jace da zarezi" },
    { "crunch", "malo prljavo kad pojacam trzaj" },
    { "crunch", "breaks up when i dig in" },
    { "crunch", "gentle grit when picked harder" },
    // expressive
    { "expressive", "da reaguje na jacinu trzaja" },
    { "expressive", "da prati jacinu sviranja" },
    { "expressive", "responds to how hard i pick" },
    { "expressive", "follows the strength of my picking" },
    // articulate
    { "articulate", "da akordi ostanu razgovetni" },
    { "articulate", "da se note ne stapaju" },
    { "articulate", "svaka nota da se jasno cuje" },
    { "articulate", "chords stay clear and separated" },
    { "articulate", "hear each note in a chord" },
    { "articulate", "notes do not blur together" },
    // sustain
    { "sustain", "da ton dugo traje" },
    { "sustain", "note da nastave da zvone" },
    { "sustain", "notes keep ringing for a long time" },
    { "sustain", "let the notes sing and hang" },
    // ambient
    { "ambient", "kao da sviram u velikoj sali" },
    { "ambient", "kao da gitara lebdi u prostoru" },
    { "ambient", "dug rep iza svake note" },
    { "ambient", "akordi da lebde u pozadini" },
    { "ambient", "like playing in a huge hall" },
    { "ambient", "chords floating in the background" },
    { "ambient", "long spacious tails behind the notes" },
    { "ambient", "a cloud of sound around the guitar" },
    // soft_ambience
    { "soft_ambience", "samo malo prostora oko gitare" },
    { "soft_ambience", "tek malo odjeka" },
    { "soft_ambience", "just a little room around the guitar" },
    { "soft_ambience", "a subtle sense of space" },
    // warm
    { "warm", "mekano bez ostrih visokih" },
    { "warm", "zaobljen i prijatan zvuk" },
    { "warm", "soft rounded top end" },
    { "warm", "smooth and mellow guitar" },
    // dark
    { "dark", "da ne para usi" },
    { "dark", "bez piskavih visokih" },
    { "dark", "no piercing high frequencies" },
    { "dark", "take the sharp edge off" },
    // bright
    { "bright", "zvonko kao staklo" },
    { "bright", "sparkling glassy top end" },
    // body
    { "body", "deblji i puniji zvuk" },
    { "body", "full rich low mids" },
    // tight
    { "tight", "bas da ne bude muljav" },
    { "tight", "kratak i precizan napad" },
    { "tight", "low end stays controlled" },
    { "tight", "palm muted notes stop quickly" },
    // wide
    { "wide", "da ispuni ceo stereo prostor" },
    { "wide", "sirina sa obe strane" },
    { "wide", "fills the whole stereo field" },
    { "wide", "spread across both speakers" },
    // dry
    { "dry", "bez prostora i odjeka" },
    { "dry", "kao da je mikrofon sasvim blizu" },
    { "dry", "right in front of the listener" },
    { "dry", "close and intimate with no ambience" },
    // delay
    { "delay", "ponavljanja" },
    { "delay", "ponavljanje nota" },
    { "delay", "echo repeats" },
    // reverb
    { "reverb", "odjek prostorije" },
    { "reverb", "room reflections" },
    // chorus
    { "chorus", "blago razglasene kopije gitare" },
    { "chorus", "slightly detuned layers of guitar" },
    // tremolo
    { "tremolo", "glasnoca da pulsira" },
    { "tremolo", "volume pulses up and down" },
    // motion
    { "motion", "da se zvuk lagano pomera" },
    { "motion", "gently moves from side to side" },
    // lead
    { "lead", "solo da izadje ispred benda" },
    { "lead", "melodija da peva iznad svega" },
    { "lead", "a solo that cuts through the band" },
    { "lead", "a singing melody above the mix" },
    // rhythm
    { "rhythm", "za rifove i ritam gitaru" },
    { "rhythm", "za pratnju pevanju" },
    { "rhythm", "rhythm guitar behind a singer" },
    { "rhythm", "steady backing chords under vocals" },
    // high_gain
    { "high_gain", "tezak agresivan metal rif" },
    { "high_gain", "heavy aggressive metal riffs" },
    // fingerstyle
    { "fingerstyle", "nezno prebiranje po zicama" },
    { "fingerstyle", "delicate plucked arpeggios" },
};
} // namespace suvel
