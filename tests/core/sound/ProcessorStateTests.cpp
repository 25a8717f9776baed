/*
 * Checks how the processor saves and restores its host state block. Each test saves a block, edits
 * it as XML, raw text or raw bytes, restores it into the same or a second processor, and then
 * reads the restore message, the parameter values, the parameter generation and the current
 * preset. The fixture builds a processor over six listed presets. Tests that expect a refusal
 * first call moveAwayFromDefaults, so that expectRefused can tell a rejected block from one that
 * was applied. Refusals are checked for size, header, UTF-8, XML form, schema and non-finite
 * values; accepted restores are checked for snapping, defaults and preset lookup by id.
 */
#include "PresetRecords.h"
#include "RegistryTotals.h"
#include "TestSupport.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{
using suvel::test::makePresetList;
using suvel::test::makeProcessor;

// Returns whatever getStateInformation writes, so every edit in these tests starts from a block
// the processor itself produced.
juce::MemoryBlock savedStateOf (suvel::SuvelProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Turns a saved block back into a tree through the framework helper; tests dereference the result
// directly because they only feed it blocks the processor wrote.
std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// Writes an edited tree back into a block with the framework helper, so only the tree's content
// differs from a saved block, not its framing.
juce::MemoryBlock processorStateBlockOf (const juce::XmlElement& xml)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (xml, block);
    return block;
}

// Builds the framing by hand as magic, UTF-8 byte count, text, then a zero byte. This lets a test
// send text the tree writer could never produce, and the magic can be changed.
juce::MemoryBlock blockOfText (const juce::String& xmlText, juce::uint32 magic = 0x21324356)
{
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) xmlText.getNumBytesAsUTF8());
    out << xmlText;
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** A block whose XML bytes are taken as they are, well-formed or not. */
juce::MemoryBlock blockOfBytes (const char* xmlBytes, size_t size)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) size);
    out.write (xmlBytes, size);
    // The zero written after the counted bytes ends the text, as TheTextEndsAtItsFirstZero relies
    // on.
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Restores run into the fixture's own processor, so each test starts from one built in SetUp.
class HostStateTest : public suvel::test::ProcessorFixture
{
protected:
    // With six presets, index 3 (used by moveAwayFromDefaults) and index 4 (used by the round
    // trip) are both real factory positions.
    void SetUp() override { processor = suvel::test::makeProcessor (library.getFile(), makePresetList (6)); }

    /** Restores the block and checks that it failed with the message and changed nothing else. */
    void expectRefused (const juce::MemoryBlock& block, const juce::String& message, const char* what)
    {
        // Snapshot taken before the restore, so the checks below compare against the state just
        // before the call rather than against defaults.
        const auto before = processor->getSound().getParameterValues();
        const auto generation = processor->getSound().getParameterGeneration();
        processor->setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (processor->getLastStateRestore().message, message) << what;
        // An unchanged generation shows the refused restore never reached the parameter store at
        // all, not even to write back the same values.
        EXPECT_EQ (processor->getSound().getParameterGeneration(), generation) << what;
        EXPECT_EQ (processor->getSound().getParameterValues(), before) << what;
        // These two checks only hold if moveAwayFromDefaults ran before this call; otherwise the
        // preset would still be the fixture's initial one.
        EXPECT_EQ (processor->getLibrary().getPresetName(), "Moved") << what;
        EXPECT_EQ (processor->getLibrary().getCurrentPreset().index, 3) << what;
    }

    // Parameter 0 set to 7.5 and parameter 24 set to 2.0 differ from what any valid saved block
    // holds, so an accepted restore would visibly undo them.
    void moveAwayFromDefaults()
    {
        processor->getSound().setParameterValue (0, 7.5f);
        processor->getSound().setParameterValue (24, 2.0f);
        processor->getLibrary().setCurrentPreset ({ 3, "Moved" });
    }
};
} // namespace

TEST_F (HostStateTest, RoundTripRestoresEveryValueTheNameAndThePresetById)
{
    const auto& registry = suvel::parameterRegistry();

    // Every registry entry gets a non-default value, so a restore that skipped any single
    // parameter would fail the comparison below.
    for (int i = 0; i < suvel::numParameters; ++i)
    {
        const auto& p = registry[(size_t) i];
        // Takes 30% of the way through the range, snapped. For example, a range of 0 to 10 gives
        // 3.0, moved to the nearest legal step.
        auto value = p.range().snapToLegalValue (p.minimum + (p.maximum - p.minimum) * 0.3f);
        // If the snapped point happens to be the default, it would not prove anything, so the
        // maximum is used instead.
        if (value == p.defaultValue)
            value = p.maximum;
        processor->getSound().setParameterValue (i, value);
    }

    processor->getLibrary().setCurrentPreset ({ 4, "Chosen Sound" });
    const auto expected = processor->getSound().getParameterValues();
    const auto block = savedStateOf (*processor);

    // The second instance lists the presets in another order.
    auto reversed = makePresetList (6);
    // Swapping positions 4 and 1 moves the saved preset to index 1 in the second processor, so the
    // restore must find it by id, not by stored index.
    reversed.getArray()->swap (4, 1);
    auto other = makeProcessor (library.getFile(), reversed);
    const auto generation = other->getSound().getParameterGeneration();

    other->setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (other->getLastStateRestore().message, "");
    EXPECT_EQ (other->getSound().getParameterValues(), expected);
    EXPECT_EQ (other->getLibrary().getPresetName(), "Chosen Sound");
    // Index 1 comes from the swap above; the stored index 4 would point at a different preset in
    // this list.
    EXPECT_EQ (other->getLibrary().getCurrentPreset().index, 1);
    // The visual variant follows the restored value at index 22 truncated to an int.
    EXPECT_EQ (other->getSound().getVisualVariant(), (int) expected[22]);
    // One successful restore is expected to advance the parameter generation by exactly two.
    EXPECT_EQ (other->getSound().getParameterGeneration(), generation + 2);
}

TEST_F (HostStateTest, BlockHoldsTheDocumentedTree)
{
    // A preset set by index alone still gets its id written; the expected id below is the one
    // makePresetList gives position 2.
    processor->getLibrary().setCurrentPreset ({ 2 });
    const auto xml = xmlOf (savedStateOf (*processor));
    ASSERT_NE (xml, nullptr);

    EXPECT_EQ (xml->getTagName(), "QuorSuvel");
    EXPECT_EQ (xml->getIntAttribute ("schemaVersion"), 1);
    EXPECT_EQ (xml->getStringAttribute ("dspModelVersion"), "quor-suvel-development-1");
    EXPECT_EQ (xml->getStringAttribute ("presetId"), "QS2-TS-03");
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "SuvelParameters");
    EXPECT_EQ (xml->getChildElement (0)->getNumChildElements(), suvel::test::hostParameterCount());
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "Instance");
    // The Instance child holds the processor-kept values as seven attributes, with
    // engine_oversampling written last.
    EXPECT_EQ (xml->getChildElement (1)->getNumAttributes(), 7);
    EXPECT_EQ (xml->getChildElement (1)->getAttributeName (6), "engine_oversampling");

    // Index -1 means no current preset, so no presetId attribute is written at all, not even an
    // empty one.
    processor->getLibrary().setCurrentPreset ({ -1 });
    EXPECT_FALSE (xmlOf (savedStateOf (*processor))->hasAttribute ("presetId"));
}

TEST_F (HostStateTest, EachFailedCheckLeavesItsMessageAndNothingElse)
{
    // Saved before moveAwayFromDefaults, so every variant built from it holds default values.
    const auto valid = savedStateOf (*processor);
    moveAwayFromDefaults();

    // Applies one edit to a fresh copy of the valid tree and frames it again, so each case differs
    // from a valid block in just one way.
    auto edited = [&valid] (std::function<void (juce::XmlElement&)> edit)
    {
        auto xml = xmlOf (valid);
        edit (*xml);
        return processorStateBlockOf (*xml);
    };

    // One byte over 10 MiB, zero-filled after the valid data. It must fail the size check even
    // though its leading text is well-formed, which shows that size is checked before parsing.
    juce::MemoryBlock oversize (10485761, true);
    oversize.copyFrom (valid.getData(), 0, valid.getSize());

    // Overwrites bytes 4 to 7, the length field after the 4-byte magic, in little-endian order.
    // For example, 0x80000000 becomes the bytes 00 00 00 80.
    auto lengthField = [&valid] (juce::uint32 length)
    {
        auto block = valid;
        const char field[4] = { (char) (length & 0xff), (char) ((length >> 8) & 0xff),
                                (char) ((length >> 16) & 0xff), (char) (length >> 24) };
        block.copyFrom (field, 4, 4);
        return block;
    };

    // Changing only the first byte of the magic leaves the rest valid, so the header check alone
    // must cause the refusal.
    auto badMagic = valid;
    static_cast<char*> (badMagic.getData())[0] = 'X';

    struct Case { const char* what; juce::MemoryBlock block; const char* message; };
    const Case cases[] = {
        { "empty", {}, "Invalid state size" },
        { "over 10 MiB", oversize, "Invalid state size" },
        { "bad magic", badMagic, "Corrupt project state" },
        { "zero length", lengthField (0), "Corrupt project state" },
        { "top-bit length", lengthField (0x80000000u), "Corrupt project state" },
        { "not XML", blockOfText ("just text"), "Corrupt project state" },
        { "malformed UTF-8", blockOfBytes ("<ao>\xff", 5), "Corrupt project state" },
        { "deeply nested", blockOfText (juce::String::repeatedString ("<a>", 100000)), "Corrupt project state" },
        { "entity declarations", blockOfText ("<!DOCTYPE a [<!ENTITY e \"<a>&e;</a>\">]><QuorSuvel schemaVersion=\"1\">&e;</QuorSuvel>"),
          "Corrupt project state" },
        { "processing instruction inside an element", blockOfText ("<?" "?><l x=\"\"d=\"\"><?" "?>>"), "Corrupt project state" },
        { "processing instruction after the declaration",
          blockOfText ("<?xml version=\"1.0\"?><QuorSuvel schemaVersion=\"1\"><?x?></QuorSuvel>"), "Corrupt project state" },
        { "wrong root", edited ([] (juce::XmlElement& x) { x.setTagName ("OtherPlugin"); }), "Unsupported project schema" },
        { "schema 2", edited ([] (juce::XmlElement& x) { x.setAttribute ("schemaVersion", 2); }), "Unsupported project schema" },
        { "no parameters", edited ([] (juce::XmlElement& x) { x.removeChildElement (x.getChildByName ("SuvelParameters"), true); }),
          "Missing parameter state" },
        { "NaN after valid values", edited ([] (juce::XmlElement& x)
          {
              // Child 0 gets a valid 3.0 before child 40 gets NaN. Since expectRefused sees no
              // change, the restore must check every value before it applies any of them.
              auto* params = x.getChildByName ("SuvelParameters");
              params->getChildElement (0)->setAttribute ("value", 3.0);
              params->getChildElement (40)->setAttribute ("value", "nan");
          }), "Non-finite project parameter" },
        { "infinity", edited ([] (juce::XmlElement& x)
          {
              x.getChildByName ("SuvelParameters")->getChildElement (5)->setAttribute ("value", "inf");
          }), "Non-finite project parameter" },
    };

    // Each case runs against the same processor, and expectRefused checks the moved-away state
    // every time, so no earlier refusal can leave a change behind.
    for (const auto& c : cases)
        expectRefused (c.block, c.message, c.what);
}

TEST_F (HostStateTest, ExactlyTenMebibytesPassesTheSizeCheck)
{
    const auto valid = savedStateOf (*processor);
    // Exactly 10 MiB: the valid text followed by zero padding, which the terminator check makes
    // the reader ignore.
    juce::MemoryBlock padded (10485760, true);
    padded.copyFrom (valid.getData(), 0, valid.getSize());
    // Moved away after saving, so the check on parameter 0 can only pass if the padded block was
    // applied.
    moveAwayFromDefaults();

    processor->setStateInformation (padded.getData(), (int) padded.getSize());

    EXPECT_EQ (processor->getLastStateRestore().message, "");
    // Parameter 0 goes back from 7.5 to the default 0.0 that the padded block holds.
    EXPECT_EQ (processor->getSound().getParameterValue (0), 0.0f);
}

TEST_F (HostStateTest, ValuesAreSnappedUnknownIdsSkippedAndMissingInstanceValuesDefaulted)
{
    // Setting 3.0 before saving puts 3.0 in the block, so the later check that 83 is 1.0 can only
    // pass through the default.
    processor->getSound().setParameterValue (83, 3.0f);
    auto xml = xmlOf (savedStateOf (*processor));
    auto* params = xml->getChildByName ("SuvelParameters");
    // 30 is outside the range of input.trim; the restore clamps it to 24, which is checked on
    // parameter 0 below.
    params->getChildByAttribute ("id", "input.trim")->setAttribute ("value", 30.0);
    // An unknown id is skipped before its value is read, so its NaN does not trigger the
    // non-finite refusal.
    auto* unknown = params->createNewChildElement ("PARAM");
    unknown->setAttribute ("id", "no.suchParameter");
    unknown->setAttribute ("value", "nan");
    // Without this attribute the kept value falls back to its default, 1.0, instead of the saved
    // 3.0.
    xml->getChildByName ("Instance")->removeAttribute ("engine_oversampling");
    xml->getChildByName ("Instance")->setAttribute ("cab_model", 7.4);
    // A 70-character name is accepted and cut to 64 characters rather than refused.
    xml->setAttribute ("presetName", juce::String::repeatedString ("n", 70));
    const auto block = processorStateBlockOf (*xml);

    processor->setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (processor->getLastStateRestore().message, "");
    EXPECT_EQ (processor->getSound().getParameterValue (0), 24.0f);
    EXPECT_EQ (processor->getSound().getParameterValue (83), 1.0f);
    // The cab_model value of 7.4 lands on 3.0 at index 24.
    EXPECT_EQ (processor->getSound().getParameterValue (24), 3.0f);
    EXPECT_EQ (processor->getLibrary().getPresetName().length(), 64);
}

TEST_F (HostStateTest, RestoreDoesNotCopyQualityIntoOversampling)
{
    // Setting quality 82 to 2 also sets oversampling 83 to 2, as
    // ProcessorKeptValuesAndTheirSideEffects shows, so 83 is then set back to 0 so that the two
    // differ in the block.
    processor->getSound().setParameterValue (82, 2.0f);
    processor->getSound().setParameterValue (83, 0.0f);
    const auto block = savedStateOf (*processor);
    // The second processor starts from defaults, so both values must come from the block.
    auto other = makeProcessor (library.getFile());

    other->setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (other->getSound().getParameterValue (82), 2.0f);
    // Restoring quality must not set oversampling as a side effect, the way setParameterValue on
    // 82 does.
    EXPECT_EQ (other->getSound().getParameterValue (83), 0.0f);
}

TEST_F (HostStateTest, CurrentPresetFallsBackToAFactoryPositionWithoutAnId)
{
    struct Case { int listSize; const char* presetId; int storedIndex; int expected; };
    // Columns: list size, presetId (null means the attribute is removed), the stored presetIndex,
    // and the index expected after the restore. Without an id, a stored index counts only if it is
    // a factory position.
    const Case cases[] = {
        { 6, nullptr, 5, 5 },
        { 100, nullptr, 90, -1 },   // beyond the factory positions
        { 6, nullptr, 6, -1 },
        { 6, nullptr, -3, -1 },
        { 6, "", 2, 2 },            // an empty id counts as absent
        { 6, "QS2-TS-04", 0, 3 },
        { 6, "QS2-GONE-01", 2, -1 },
    };

    for (const auto& c : cases)
    {
        // A fresh processor for each case, with a list of that case's size, so no case inherits a
        // preset from the one before.
        processor = makeProcessor (library.getFile(), makePresetList (c.listSize));
        auto xml = xmlOf (savedStateOf (*processor));
        xml->removeAttribute ("presetId");
        // A stored id takes priority. A known id wins over the stored index, as with QS2-TS-04 and
        // index 0, and an unknown id gives -1 even when the stored index would be valid.
        if (c.presetId != nullptr)
            xml->setAttribute ("presetId", c.presetId);
        xml->setAttribute ("presetIndex", c.storedIndex);
        const auto block = processorStateBlockOf (*xml);

        processor->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (processor->getLibrary().getCurrentPreset().index, c.expected) << c.listSize << " " << c.storedIndex;
    }
}

TEST_F (HostStateTest, SuccessClearsAnEarlierMessage)
{
    const auto valid = savedStateOf (*processor);
    // A null pointer with size 0 fails the size check and leaves its message behind for the next
    // restore to clear.
    processor->setStateInformation (nullptr, 0);
    EXPECT_EQ (processor->getLastStateRestore().message, "Invalid state size");

    processor->setStateInformation (valid.getData(), (int) valid.getSize());
    EXPECT_EQ (processor->getLastStateRestore().message, "");
}

TEST_F (HostStateTest, APartialStateSurvivesItsOwnRoundTrip)
{
    auto xml = xmlOf (savedStateOf (*processor));
    auto* params = xml->getChildByName ("SuvelParameters");
    // One parameter element is removed entirely and another loses only its value. Both must still
    // restore without an error message.
    params->removeChildElement (params->getChildByAttribute ("id", "cab.room"), true);
    params->getChildByAttribute ("id", "cab.roomSize")->removeAttribute ("value");
    const auto partial = processorStateBlockOf (*xml);

    // cab.room stays at its default, so the framework never writes its value back.
    processor->getSound().setParameterValue (suvel::ParameterIndex::cabRoomSize, 2.0f);
    processor->setStateInformation (partial.getData(), (int) partial.getSize());
    ASSERT_EQ (processor->getLastStateRestore().message, "");
    const auto restored = processor->getSound().getParameterValues();

    // A second save after the partial restore must write a value on every PARAM, including the two
    // that were missing.
    const auto again = savedStateOf (*processor);
    const auto written = xmlOf (again);
    for (auto* param : written->getChildByName ("SuvelParameters")->getChildIterator())
        EXPECT_TRUE (param->hasAttribute ("value")) << param->toString().toStdString();

    // Restoring what was just saved must reproduce exactly the values the partial restore
    // produced.
    processor->setStateInformation (again.getData(), (int) again.getSize());
    EXPECT_EQ (processor->getLastStateRestore().message, "");
    EXPECT_EQ (processor->getSound().getParameterValues(), restored);
}

TEST_F (HostStateTest, ARepeatedParameterKeepsItsFirstValueThroughLaterRoundTrips)
{
    auto xml = xmlOf (savedStateOf (*processor));
    auto* params = xml->getChildByName ("SuvelParameters");
    // The duplicate is appended after the original input.lowcut element, whose saved default is
    // 20.
    auto* repeated = params->createNewChildElement ("PARAM");
    repeated->setAttribute ("id", "input.lowcut");
    repeated->setAttribute ("value", 100.0);
    const auto block = processorStateBlockOf (*xml);

    processor->setStateInformation (block.getData(), (int) block.getSize());
    ASSERT_EQ (processor->getLastStateRestore().message, "");
    // Only the first element with a given id is applied; the 100 of the later duplicate is
    // ignored.
    EXPECT_EQ (processor->getSound().getParameterValue (suvel::ParameterIndex::inputLowcut), 20.0f);

    const auto again = savedStateOf (*processor);
    processor->setStateInformation (again.getData(), (int) again.getSize());
    // A second save and restore also gives 20, so the duplicate does not come back from the saved
    // values.
    EXPECT_EQ (processor->getSound().getParameterValue (suvel::ParameterIndex::inputLowcut), 20.0f);
}

TEST_F (HostStateTest, ARepeatedAttributeKeepsItsFirstValueThroughLaterRoundTrips)
{
    auto block = savedStateOf (*processor);
    auto text = xmlOf (block)->toString (juce::XmlElement::TextFormat().singleLine());
    // Works on the single-line text form, because the tree writer cannot produce an element that
    // repeats an attribute.
    text = text.replace ("<PARAM id=\"mod.tremDepth\" value=\"0.0\"/>",
                         "<PARAM id=\"mod.tremDepth\" value=\"0.0\" value=\"5.0\"/>");
    // Makes the test fail if the replace matched nothing, rather than passing on an unedited
    // block.
    ASSERT_TRUE (text.contains ("value=\"5.0\""));
    block = blockOfText (text);

    processor->setStateInformation (block.getData(), (int) block.getSize());
    ASSERT_EQ (processor->getLastStateRestore().message, "");
    // The first value attribute, "0.0", is the one applied; the later "5.0" is dropped.
    EXPECT_EQ (processor->getSound().getParameterValue (suvel::ParameterIndex::modTremDepth), 0.0f);

    const auto again = savedStateOf (*processor);
    processor->setStateInformation (again.getData(), (int) again.getSize());
    EXPECT_EQ (processor->getSound().getParameterValue (suvel::ParameterIndex::modTremDepth), 0.0f);
}

TEST_F (HostStateTest, TextThatIsNotStrictUtf8IsCorruptWhereverItStands)
{
    // Saved before moving away, so each refused variant can be told apart from the processor's
    // state.
    const auto valid = xmlOf (savedStateOf (*processor))->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    moveAwayFromDefaults();

    struct Form { const char* what; std::string bytes; };
    const Form forms[] = {
        { "overlong 2-byte solidus", "\xc0\xaf" },
        { "overlong 2-byte U+007F", "\xc1\xbf" },
        { "overlong 2-byte less-than", "\xc0\xbc" },
        { "overlong 3-byte", "\xe0\x81\xa3" },
        { "overlong 3-byte U+07FF", "\xe0\x9f\xbf" },
        { "overlong 4-byte", "\xf0\x80\x81\xa3" },
        { "overlong 4-byte U+FFFF", "\xf0\x8f\xbf\xbf" },
        { "high surrogate", "\xed\xa0\x80" },
        { "low surrogate", "\xed\xbf\xbf" },
        { "surrogate pair", "\xed\xa0\xbd\xed\xb8\x80" },
        { "U+110000", "\xf4\x90\x80\x80" },
        { "lead f5", "\xf5\x80\x80\x80" },
        { "5-byte form", "\xf8\x88\x80\x80\x80" },
        { "6-byte form", "\xfc\x84\x80\x80\x80\x80" },
        { "truncated 2-byte", "\xc3" },
        { "truncated 3-byte", "\xe2\x82" },
        { "truncated 4-byte", "\xf0\x9f\x8e" },
        { "lone continuation", "\x80" },
        { "byte fe", "\xfe" },
    };

    // Where the bytes go: after the first occurrence of the marker, or at the very end of the text.
    struct Place { const char* what; const char* after; };
    // Each marker is followed by text inside a different part of the document: an attribute value,
    // a tag name, an attribute name, and a parameter id.
    const Place places[] = {
        { "preset name", "presetName=\"" },
        { "element name", "<Suvel" },
        { "attribute name", " schema" },
        { "parameter id", "id=\"input." },
        { "end of the text", nullptr },
    };

    // Every form is tried at every place, giving 19 × 5 refusals, all against the same moved-away
    // processor.
    for (const auto& form : forms)
    {
        for (const auto& place : places)
        {
            auto text = valid;
            // The insertion point is just past the marker text, or the end of the text when there
            // is no marker.
            const auto at = place.after != nullptr ? text.find (place.after) + std::strlen (place.after) : text.size();
            ASSERT_LE (at, text.size());
            text.insert (at, form.bytes);

            const auto what = std::string (form.what) + " in the " + place.what;
            // Built with blockOfBytes, so the invalid bytes reach the reader exactly as written.
            expectRefused (blockOfBytes (text.data(), text.size()), "Corrupt project state", what.c_str());
        }
    }

    // Long enough that a copy sized by the decoded characters overruns far past its buffer.
    auto text = valid;
    std::string overlong;
    // 100000 repeats of a 4-byte overlong form add 400000 bytes, which the size check below
    // confirms.
    for (int i = 0; i < 100000; ++i)
        overlong += "\xf0\x80\x81\xa3";
    // 12 is the length of presetName=" so the bytes go just inside the name's quotes.
    text.insert (text.find ("presetName=\"") + 12, overlong);
    ASSERT_GT (text.size(), 400000u);
    expectRefused (blockOfBytes (text.data(), text.size()), "Corrupt project state", "400 KB of overlong forms");

    // The shortest forms at each length's edges are text like any other.
    auto edges = valid;
    // Inserted right after the opening quote of presetName, so the restored name is these
    // characters followed by the saved default name.
    edges.insert (edges.find ("presetName=\"") + 12, "\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf"
                                                     "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf");
    const auto block = blockOfBytes (edges.data(), edges.size());
    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (processor->getLastStateRestore().message, "");
    // The length counts decoded characters, not the bytes inserted.
    EXPECT_EQ (processor->getLibrary().getPresetName().length(), 8 + 4); // the eight characters, then "Init"
}

TEST_F (HostStateTest, TheTextEndsAtItsFirstZero)
{
    const auto valid = xmlOf (savedStateOf (*processor))->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    // Insertions go just before the parameters element, so a reader that stopped at the zero would
    // never see any parameters.
    const auto childrenStart = valid.find ("<SuvelParameters");
    ASSERT_NE (childrenStart, std::string::npos);
    moveAwayFromDefaults();

    // Returns a copy of the valid text with the bytes inserted, so each case starts from the same
    // valid text.
    auto withBytesAt = [&valid] (size_t at, const std::string& bytes)
    {
        auto text = valid;
        text.insert (at, bytes);
        return text;
    };

    // A zero that ends a character reference: the parser used to step over it and read on.
    const std::string cutReference ("&#x6\0", 5);
    // cutReference is built with an explicit length of 5 so that its zero byte stays in the
    // string. In the next case the literal is split after \x18 so that the hex escape does not
    // absorb the digits 40 that follow.
    const auto documentGoesOn = withBytesAt (childrenStart, cutReference);
    expectRefused (blockOfBytes (documentGoesOn.data(), documentGoesOn.size()), "Corrupt project state",
                   "the whole document after the zero");

    // The same with bytes after the zero that are not UTF-8, which carried the read past the buffer.
    const auto notText = withBytesAt (childrenStart, cutReference + "Svx6\xff\xff\xff\xff\xff\xff\x07\x18" "40Sv");
    expectRefused (blockOfBytes (notText.data(), notText.size()), "Corrupt project state", "bytes that are not UTF-8 after the zero");

    // A hexadecimal reference that runs into the end of the text: the parser stepped over the end.
    const auto endsInReference = valid.substr (0, childrenStart) + "&#x640";
    expectRefused (blockOfBytes (endsInReference.data(), endsInReference.size()), "Corrupt project state",
                   "a reference at the very end");

    // Whatever follows the terminator of a whole document is not part of it.
    const auto trailing = valid + std::string ("\0\xff\xfe<a>", 6);
    // A zero and stray bytes after the complete text. The framing counts them, but the reader must
    // stop at the zero.
    const auto block = blockOfBytes (trailing.data(), trailing.size());
    processor->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (processor->getLastStateRestore().message, "");
    // "Init" is the name in the valid text saved before moving away, so this shows the trailing
    // bytes were ignored and the restore was applied.
    EXPECT_EQ (processor->getLibrary().getPresetName(), "Init");
}
