// What a screen reader and a keyboard reach in the editor: the accessibility tree of every page,
// panel, menu and dialog, the order Tab walks, and the keys. Accessibility handlers exist only for
// components on the desktop, so these run on the virtual display.

#include "OpenEditor.h"
#include "MessageLoop.h"
#include "TestSupport.h"

#include "base/parameters/ParameterIndex.h"
#include "editor/SuvelEditor.h"
#include "editor/access/ScreenReaderText.h"
#include "editor/update/UpdatePanel.h"
#include "editor/widgets/AdvancedControls.h"
#include "editor/widgets/TunerPanel.h"

#include <algorithm>
#include <map>
#include <set>

namespace
{
using namespace suvel;

using suvel::test::runMessages;

// Roles a user works directly. takesAction counts these as acting even when they expose no action
// or value.
bool isInteractiveRole (juce::AccessibilityRole role)
{
    using R = juce::AccessibilityRole;
    for (auto r : { R::button, R::toggleButton, R::radioButton, R::slider, R::comboBox, R::list, R::listItem, R::editableText })
        if (role == r)
            return true;
    return false;
}

// An element acts if it can be pressed, toggled or open a menu, has a value, or has an interactive
// role. TreeCheck then requires its title to contain a letter or digit.
bool takesAction (const juce::AccessibilityHandler& handler)
{
    using A = juce::AccessibilityActionType;
    const auto& actions = handler.getActions();
    return actions.contains (A::press) || actions.contains (A::toggle) || actions.contains (A::showMenu)
        || handler.getValueInterface() != nullptr || isInteractiveRole (handler.getRole());
}

/** A component the framework keeps out of the tree as part of a widget it speaks for as a whole
    (the label inside a choice box, a list's scroll bars and row holders). */
bool isPartOfFrameworkWidget (const juce::Component& c)
{
    // Starts at the parent, so the choice box, slider or list is itself still checked while only
    // its inner parts are excused.
    for (auto* p = c.getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (dynamic_cast<const juce::ComboBox*> (p) != nullptr || dynamic_cast<const juce::Slider*> (p) != nullptr
            || dynamic_cast<const juce::ListBox*> (p) != nullptr || dynamic_cast<const juce::TextEditor*> (p) != nullptr
            || dynamic_cast<const juce::ScrollBar*> (p) != nullptr)
            return true;
    return false;
}

bool isMarkedHidden (const juce::Component& c)
{
    // Includes the component and every ancestor, so marking a container hidden excuses everything
    // beneath it.
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (isHiddenFromScreenReaders (*p))
            return true;
    return false;
}

/** Walks the showing components under a root and checks what a screen reader gets of each:
    every element that acts or has a value is titled in words, titles are unique within the
    element's focus container (a page, a panel, a dialog), ignored elements are marked decorative
    (or parts of a framework widget). */
struct TreeCheck
{
    // Prefix of every failure message, naming the page or panel under check.
    juce::String where;
    // Count of each lower-cased title per focus container. A root without a parent is keyed by
    // nullptr.
    std::map<const juce::Component*, std::map<juce::String, int>> titlesByScope;
    // Title and value text of every counted element, in walk order, for valueOf.
    std::vector<std::pair<juce::String, juce::String>> titlesAndValues;
    // Number of elements counted; check expects more than zero.
    int elements = 0;

    void walk (juce::Component& c)
    {
        // A component that is not showing is skipped with all its children, so closed panels add
        // nothing.
        if (! c.isShowing())
            return;

        // An inaccessible component is not walked further; its children are never checked.
        if (! c.isAccessible())
        {
            EXPECT_TRUE (isMarkedHidden (c) || isPartOfFrameworkWidget (c))
                << where << ": " << typeid (c).name() << " \"" << c.getName() << "\" is hidden without being decorative";
            return;
        }

        // Counts only elements whose handler is not ignored and whose bounds have area.
        if (auto* handler = c.getAccessibilityHandler(); handler != nullptr && ! handler->isIgnored()
                                                          && ! c.getBounds().isEmpty())
        {
            ++elements;
            const auto title = handler->getTitle().trim();
            const auto value = handler->getValueInterface() != nullptr ? handler->getValueInterface()->getCurrentValueAsString()
                                                                        : juce::String();
            titlesAndValues.emplace_back (title, value);

            if (takesAction (*handler))
            {
                // A title of only spaces or punctuation fails, because a screen reader would have
                // no word to say.
                EXPECT_TRUE (title.containsAnyOf ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
                    << where << ": " << typeid (c).name() << " \"" << c.getName() << "\" has the title \"" << title << "\"";
                // Lists are excused from value text.
                if (handler->getValueInterface() != nullptr && handler->getRole() != juce::AccessibilityRole::list)
                {
                    EXPECT_TRUE (value.isNotEmpty()) << where << ": " << title << " has no value text";
                }
            }

            // Windows are left out of the uniqueness count.
            if (title.isNotEmpty() && handler->getRole() != juce::AccessibilityRole::window)
            {
                // Titles are compared without case within the parent's focus container. For
                // example, two elements titled Mix and mix in one panel fail, while the same title
                // in two different containers passes.
                const auto* scope = c.getParentComponent() != nullptr ? c.getParentComponent()->findFocusContainer() : nullptr;
                auto& seen = titlesByScope[scope];
                EXPECT_EQ (++seen[title.toLowerCase()], 1) << where << ": two elements are titled \"" << title << "\"";
            }
        }

        for (auto* child : c.getChildren())
            walk (*child);
    }

    juce::String valueOf (const juce::String& title) const
    {
        // Returns the first exact match in walk order.
        for (const auto& [t, v] : titlesAndValues)
            if (t == title)
                return v;
        // A missing title gives a text no real value equals, so the comparison fails with a
        // message that names the title.
        return "(no element titled " + title + ")";
    }
};

struct EditorAccessibilityTest : public suvel::test::ProcessorFixture
{
    std::unique_ptr<SuvelEditor> editor = suvel::test::openEditor (*processor);

    EditorAccessibilityTest()
    {
        // The editor is put on the desktop at 1600 by 900 so that it gets a peer, accessibility
        // handlers and keyboard focus.
        editor->setSize (1600, 900);
        editor->addToDesktop (0);
        editor->setVisible (true);
        runMessages();
    }

    ~EditorAccessibilityTest() override
    {
        // Closes any menu a test left open before the editor goes, then runs the pending messages.
        juce::PopupMenu::dismissAllActiveMenus();
        editor.reset();
        runMessages();
    }

    TreeCheck check (juce::Component& root, const juce::String& where)
    {
        TreeCheck tree;
        tree.where = where;
        tree.walk (root);
        // Zero counted elements would let every other expectation pass without checking anything.
        EXPECT_GT (tree.elements, 0) << where;
        return tree;
    }

    juce::TextButton* buttonTitled (const juce::String& title) const
    {
        // Searches only the current page's widgets, matching the accessible title rather than the
        // button text.
        for (const auto& widget : editor->getPageWidgets())
            if (auto* b = dynamic_cast<juce::TextButton*> (widget.get()); b != nullptr && b->getTitle() == title)
                return b;
        return nullptr;
    }

    juce::ComponentPeer& peer() const { return *editor->getPeer(); }

    bool press (const juce::KeyPress& key)
    {
        // Sends the key through the peer as a real keypress would arrive, so the focused component
        // and its parents get it in turn. Returns whether any of them used it.
        const bool used = peer().handleKeyPress (key);
        runMessages (10);
        return used;
    }

    /** The components Tab reaches from the first one, in order, until it comes round again. */
    juce::StringArray walkedNames;

    std::vector<juce::Component*> tabWalk (juce::Component& first, bool backwards = false)
    {
        // Fills walkedNames alongside the returned components, with the same index for each.
        walkedNames.clear();
        first.grabKeyboardFocus();
        runMessages (10);
        std::vector<juce::Component*> walked;
        // Stops when focus comes back to first or is lost. The 400-press limit ends a cycle that
        // never returns to first.
        for (int n = 0; n < 400; ++n)
        {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            if (focused == nullptr || (n > 0 && focused == &first))
                break;
            walked.push_back (focused);
            walkedNames.add (describe (focused));
            press (juce::KeyPress (juce::KeyPress::tabKey, backwards ? juce::ModifierKeys::shiftModifier : 0, 0));
        }
        return walked;
    }

    /** What Tab should reach on the canvas: every showing, enabled component that wants the
        keyboard, outside the closed panels. */
    static void collectFocusable (juce::Component& c, std::vector<juce::Component*>& found)
    {
        // A hidden or disabled component cuts off its whole subtree, matching what Tab can reach.
        if (! c.isShowing() || ! c.isEnabled())
            return;
        if (c.getWantsKeyboardFocus())
            found.push_back (&c);
        for (auto* child : c.getChildren())
            collectFocusable (*child, found);
    }

    static juce::String describe (const juce::Component* c)
    {
        return c == nullptr ? juce::String ("(none)") : juce::String (typeid (*c).name()) + " \"" + c->getTitle() + "\"";
    }

    /** header 0, page 1, footer 2, by where the component sits on the canvas. */
    int bandOf (juce::Component& c) const
    {
        // Bands are measured in the canvas' coordinates. A bottom at or above 92 is the header and
        // a top at or below 824... a top at 824 or more is the footer; for example, a button
        // spanning y 830 to 860 is band 2.
        const auto area = editor->getContent().getLocalArea (&c, c.getLocalBounds());
        return area.getBottom() <= 92 ? 0 : area.getY() >= 824 ? 2 : 1;
    }

    juce::Component* firstOnCanvas()
    {
        // The traverser's default component is where Tab begins on the canvas.
        auto traverser = editor->getContent().createKeyboardFocusTraverser();
        return traverser->getDefaultComponent (&editor->getContent());
    }
};

TEST_F (EditorAccessibilityTest, EveryPageSpeaksItsControlsByName)
{
    for (int page = 0; page < EditorPage::count; ++page)
    {
        editor->setPage (page);
        runMessages();
        check (*editor, "page " + juce::String (page));
    }
}

TEST_F (EditorAccessibilityTest, ValuesReadAsTheEditorShowsThem)
{
    // The values are set before the page opens, so the tree reads them: 8500 must read as 8.5 kHz,
    // and -3.5 as -3.5 dB.
    processor->getSound().setParameterValue (ParameterIndex::cabHighcut, 8500.0f);
    processor->getSound().setParameterValue (ParameterIndex::inputTrim, -3.5f);
    editor->setPage (EditorPage::Cab);
    runMessages();
    auto cab = check (*editor, "Cab page");
    EXPECT_EQ (cab.valueOf ("Cabinet High Cut"), "8.5 kHz");
    // The low cut is compared with the registry's own formatting, so this holds whatever its
    // default is.
    EXPECT_EQ (cab.valueOf ("Cabinet Low Cut"), formatParameterText (parameterRegistry()[ParameterIndex::cabLowcut],
                                                                     processor->getSound().getParameterValue (ParameterIndex::cabLowcut)));
    EXPECT_EQ (cab.valueOf ("Cabinet"), "Bloom 2x12");
    EXPECT_EQ (cab.valueOf ("Bypass"), "Off");

    editor->setPage (EditorPage::Input);
    runMessages();
    auto input = check (*editor, "Input page");
    EXPECT_EQ (input.valueOf ("Input Level"), "-3.5 dB");
    EXPECT_TRUE (input.valueOf ("Input Meter").startsWith ("Left ")) << input.valueOf ("Input Meter");

    editor->setPage (EditorPage::Effects);
    runMessages();
    auto effects = check (*editor, "Effects page");
    EXPECT_NE (effects.valueOf ("Delay Mix"), effects.valueOf ("(none)"));
}

TEST_F (EditorAccessibilityTest, PanelsMenusAndDialogsSpeakTheirControls)
{
    editor->setPage (EditorPage::Amp);
    ASSERT_NE (buttonTitled ("Advanced controls"), nullptr);
    buttonTitled ("Advanced controls")->onClick();
    runMessages();
    ASSERT_NE (editor->getAdvancedControls(), nullptr);
    check (*editor, "Amp page with the advanced panel");

    // Hidden so that the tuner check that follows does not count the advanced panel's elements
    // again.
    editor->getAdvancedControls()->setVisible (false);
    editor->toggleTuner();
    runMessages();
    auto tuner = check (*editor, "tuner");
    EXPECT_NE (tuner.valueOf ("Tuner reading"), "(no element titled Tuner reading)");
    editor->toggleTuner();

    editor->openUpdatePanel();
    runMessages();
    check (*editor, "update panel");
    editor->getUpdatePanel()->setVisible (false);

    // The playlist menu, opened from the keyboard on the selected row.
    editor->setPage (EditorPage::Presets);
    runMessages();
    auto& list = editor->getLibraryPanel().getPresetListBox();
    list.grabKeyboardFocus();
    runMessages();
    const auto childrenBefore = editor->getNumChildComponents();
    // Shift+F10 on the focused list opens the menu as one new child of the editor, which is then
    // checked alone.
    press (juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0));
    ASSERT_EQ (editor->getNumChildComponents(), childrenBefore + 1);
    check (*editor->getChildComponent (editor->getNumChildComponents() - 1), "playlist menu");
    juce::PopupMenu::dismissAllActiveMenus();
    runMessages();

    // The New playlist dialog.
    ASSERT_NE (buttonTitled ("New playlist"), nullptr);
    buttonTitled ("New playlist")->onClick();
    runMessages();
    auto* dialog = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (dialog, nullptr);
    check (*dialog, "New playlist dialog");
    dialog->exitModalState (0);
    runMessages();
}

TEST_F (EditorAccessibilityTest, ListRowsSayNameTypeFavouriteAndBank)
{
    editor->setPage (EditorPage::Presets);
    runMessages();
    auto& panel = editor->getLibraryPanel();
    ASSERT_GT (panel.getNumRows(), 0);
    const auto preset = processor->getLibrary().getPreset (panel.getVisibleRows()[0]);
    const auto row = panel.getNameForRow (0);
    // A row reads as the preset's name, a comma, its favourite state and then its bank.
    EXPECT_TRUE (row.startsWith (preset["name"].toString() + ", ")) << row;
    EXPECT_TRUE (row.contains ("not favourite") || row.contains ("favourite")) << row;
    EXPECT_TRUE (row.endsWith (preset["bank"].toString())) << row;
}

TEST_F (EditorAccessibilityTest, TabWalksEveryControlOnceInReadingOrder)
{
    for (int page = 0; page < EditorPage::count; ++page)
    {
        editor->setPage (page);
        runMessages();
        const juce::String where = "page " + juce::String (page);

        std::vector<juce::Component*> expected;
        collectFocusable (editor->getContent(), expected);
        auto* first = firstOnCanvas();
        ASSERT_NE (first, nullptr) << where;

        const auto walked = tabWalk (*first);
        const auto sequence = walkedNames.joinIntoString ("; ");
        // The walk reaches each component once (set size equals walk length) and exactly the
        // collected focusable ones.
        EXPECT_EQ (std::set<juce::Component*> (walked.begin(), walked.end()).size(), walked.size())
            << where << ": reached twice in " << sequence;
        EXPECT_EQ (std::set<juce::Component*> (walked.begin(), walked.end()),
                   std::set<juce::Component*> (expected.begin(), expected.end()))
            << where << ": walked " << walked.size() << " of " << expected.size() << ": " << sequence;

        // Order never returns to an earlier band. In the header and footer it also runs strictly
        // left to right, while the page band may order its controls freely.
        for (size_t k = 1; k < walked.size() && k < (size_t) walkedNames.size(); ++k)
        {
            const int before = bandOf (*walked[k - 1]), now = bandOf (*walked[k]);
            EXPECT_LE (before, now) << where << ": " << walkedNames[(int) k - 1] << " before " << walkedNames[(int) k];
            if (before == now && now != 1)
            {
                EXPECT_LT (editor->getContent().getLocalPoint (walked[k - 1], juce::Point<int>()).x,
                           editor->getContent().getLocalPoint (walked[k], juce::Point<int>()).x)
                    << where << ": " << walkedNames[(int) k - 1] << " before " << walkedNames[(int) k];
            }
        }

        auto back = tabWalk (*first, true);
        ASSERT_FALSE (back.empty());
        // The backward walk starts at first and then visits the last. Reversing everything after
        // first gives the forward order: forward A B C walks back as A C B, which becomes A B C.
        std::reverse (back.begin() + 1, back.end());
        EXPECT_EQ (back, walked) << where << ": Shift+Tab walks back the same way";
    }
}

TEST_F (EditorAccessibilityTest, KnobKeysMoveTheParameterByItsSteps)
{
    editor->setPage (EditorPage::Input);
    runMessages();
    juce::Slider* level = nullptr;
    for (const auto& widget : editor->getPageWidgets())
        if (auto* control = dynamic_cast<SuvelControl*> (widget.get()); control != nullptr && control->getParameterIndex() == ParameterIndex::inputTrim)
            level = &control->getSlider();
    ASSERT_NE (level, nullptr);
    level->grabKeyboardFocus();
    runMessages();
    ASSERT_TRUE (level->hasKeyboardFocus (false));

    // Input Level runs from -24 to 24 dB in steps of 0.1: a step is a hundredth of the range on the
    // parameter's grid, fine its grid, coarse a tenth of the range.
    const auto steps = knobStepsFor (parameterRegistry()[ParameterIndex::inputTrim]);
    EXPECT_NEAR (steps.fine, 0.1, 1.0e-6);
    EXPECT_NEAR (steps.normal, 0.5, 1.0e-6);
    EXPECT_NEAR (steps.coarse, 4.8, 1.0e-6);

    using K = juce::KeyPress;
    struct Case { K key; float expected; };
    // Traced with the steps above. Home gives -24 and Up adds 0.5 to reach -23.5. Right adds 0.5
    // again to reach -23.0. Shift+Up adds the fine 0.1 to reach -22.9, and Page Up adds the coarse
    // 4.8 to reach -18.1. Down gives -18.6 and Shift+Left gives -18.7. Page Down gives -23.5, and
    // a second Page Down stops at -24 instead of going below it. End gives 24, and Up stays at 24,
    // yet press still reports each key as used.
    const Case cases[] = {
        { K (K::homeKey), -24.0f },
        { K (K::upKey), -23.5f },
        { K (K::rightKey), -23.0f },
        { K (K::upKey, juce::ModifierKeys::shiftModifier, 0), -22.9f },
        { K (K::pageUpKey), -18.1f },
        { K (K::downKey), -18.6f },
        { K (K::leftKey, juce::ModifierKeys::shiftModifier, 0), -18.7f },
        { K (K::pageDownKey), -23.5f },
        { K (K::pageDownKey), -24.0f },
        { K (K::endKey), 24.0f },
        { K (K::upKey), 24.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (press (c.key)) << c.key.getTextDescription() << " is the knob's";
        EXPECT_NEAR (processor->getSound().getParameterValue (ParameterIndex::inputTrim), c.expected, 1.0e-4) << c.key.getTextDescription();
    }
}

TEST_F (EditorAccessibilityTest, ShortcutsOpenPagesAndAreConsumed)
{
    using K = juce::KeyPress;
    const auto command = juce::ModifierKeys::commandModifier;
    editor->getContent().grabKeyboardFocus();
    for (int page = 0; page < 6; ++page)
    {
        // Command with 1 to 6 opens pages 0 to 5, and the key is used each time.
        EXPECT_TRUE (press (K ('1' + page, command, 0)));
        EXPECT_EQ (editor->getCurrentPage(), page);
    }
    EXPECT_TRUE (press (K ('f', command, 0)));
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::TonePrompt);
    EXPECT_TRUE (press (K ('p', command, 0)));
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Presets);

    // Enter in the list loads the selected preset and shows the Amp page.
    auto& list = editor->getLibraryPanel().getPresetListBox();
    list.grabKeyboardFocus();
    runMessages();
    // Down moves the selection to a row, and Return loads that row's preset.
    EXPECT_TRUE (press (K (K::downKey)));
    const int chosen = editor->getLibraryPanel().getSelectedPresetIndex();
    EXPECT_TRUE (press (K (K::returnKey)));
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Amp);
    EXPECT_EQ (processor->getLibrary().getCurrentPreset().index, chosen);

    // Space presses a focused button.
    auto* tuner = buttonTitled ("Tuner");
    ASSERT_NE (tuner, nullptr);
    tuner->grabKeyboardFocus();
    runMessages();
    EXPECT_TRUE (press (K (K::spaceKey)));
    ASSERT_NE (editor->getTunerPanel(), nullptr);
    EXPECT_TRUE (editor->getTunerPanel()->isVisible());
}

TEST_F (EditorAccessibilityTest, PanelsKeepTheFocusAndGiveItBack)
{
    editor->setPage (EditorPage::Amp);
    runMessages();
    auto* advanced = buttonTitled ("Advanced controls");
    ASSERT_NE (advanced, nullptr);
    advanced->grabKeyboardFocus();
    runMessages();
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
    auto* panel = editor->getAdvancedControls();
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (panel->isVisible());

    // Each of 60 Tab presses must leave the focus inside the open panel, so Tab cannot escape it
    // while it is open.
    for (int n = 0; n < 60; ++n)
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (focused, nullptr);
        EXPECT_TRUE (panel->isParentOf (focused)) << "Tab " << n << " left the panel for " << describe (focused);
        press (juce::KeyPress (juce::KeyPress::tabKey));
    }

    // Escape closes the panel and returns the focus to the button that opened it.
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (panel->isVisible());
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), advanced) << "the focus goes back to the Advanced button";

    // The tuner the same way, from its footer button.
    auto* tunerButton = buttonTitled ("Tuner");
    tunerButton->grabKeyboardFocus();
    runMessages();
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::spaceKey)));
    ASSERT_TRUE (editor->getTunerPanel()->isVisible());
    EXPECT_TRUE (editor->getTunerPanel()->isParentOf (juce::Component::getCurrentlyFocusedComponent()));
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), tunerButton);
}

// A dialog keeps the keys while open; closed, it gives the focus back to the button that opened it.
TEST_F (EditorAccessibilityTest, DialogsGiveTheFocusBack)
{
    editor->setPage (EditorPage::Presets);
    runMessages();
    auto* add = buttonTitled ("New playlist");
    ASSERT_NE (add, nullptr);
    add->grabKeyboardFocus();
    runMessages();
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::spaceKey)));
    auto* dialog = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    runMessages();
    EXPECT_TRUE (dialog->isParentOf (juce::Component::getCurrentlyFocusedComponent()) || dialog->hasKeyboardFocus (true))
        << "the dialog has the focus: " << describe (juce::Component::getCurrentlyFocusedComponent());
    dialog->exitModalState (0); // Cancel
    runMessages();
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), add);

    // The message box that explains the playlist limit, the same way.
    while (processor->getLibrary().getPlaylists().size() < 8)
        ASSERT_TRUE (processor->getLibrary().addPlaylist ("Set " + juce::String (processor->getLibrary().getPlaylists().size())));
    editor->setPage (EditorPage::Presets);
    runMessages();
    add = buttonTitled ("New playlist");
    ASSERT_NE (add, nullptr);
    add->grabKeyboardFocus();
    runMessages();
    EXPECT_TRUE (press (juce::KeyPress (juce::KeyPress::returnKey)));
    auto* box = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (box, nullptr);
    box->exitModalState (0);
    runMessages();
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), add);
}

// The ring is drawn over the scaled canvas, around the control Tab reached, in the accent colour.
TEST_F (EditorAccessibilityTest, TheFocusRingShowsWhereTabWent)
{
    // At 1280 by 720 the canvas is drawn scaled; tick brings the ring up to date before the first
    // look.
    editor->setSize (1280, 720);
    editor->setPage (EditorPage::Amp);
    editor->tick();
    runMessages();
    EXPECT_TRUE (editor->getFocusRing().getRingArea().isEmpty()) << "no ring before the keyboard moves the focus";

    juce::Component* gain = nullptr;
    for (const auto& widget : editor->getPageWidgets())
        if (auto* control = dynamic_cast<SuvelControl*> (widget.get()); control != nullptr && control->getParameterIndex() == ParameterIndex::ampGain)
            gain = &control->getSlider();
    ASSERT_NE (gain, nullptr);

    // First makes sure Tab reaches the gain knob at all, so the loop below cannot press forever.
    auto walked = tabWalk (*firstOnCanvas());
    ASSERT_NE (std::find (walked.begin(), walked.end(), gain), walked.end());
    firstOnCanvas()->grabKeyboardFocus();
    while (juce::Component::getCurrentlyFocusedComponent() != gain)
        ASSERT_TRUE (press (juce::KeyPress (juce::KeyPress::tabKey)));

    const auto ring = editor->getFocusRing().getRingArea();
    const auto knob = editor->getLocalArea (gain, gain->getLocalBounds()).toFloat();
    EXPECT_TRUE (ring.contains (knob)) << ring.toString() << " around " << knob.toString();
    // A ring less than 12 wider than the knob's scaled bounds shows it follows the scaled size
    // rather than the unscaled one.
    EXPECT_LT (ring.getWidth(), knob.getWidth() + 12.0f) << "the ring follows the canvas' scale";

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    int accentPixels = 0;
    const int y = (int) ring.getCentreY();
    // Samples five pixels across the ring's left edge at its vertical centre. A pixel counts when
    // each channel is within 40 of the accent's.
    for (int x = (int) ring.getX() - 2; x <= (int) ring.getX() + 2; ++x)
    {
        const auto pixel = image.getPixelAt (x, y);
        const auto near = [] (int a, int b) { return std::abs (a - b) <= 40; };
        accentPixels += near (pixel.getRed(), Palette::accent.getRed()) && near (pixel.getGreen(), Palette::accent.getGreen())
                        && near (pixel.getBlue(), Palette::accent.getBlue()) ? 1 : 0;
    }
    EXPECT_GT (accentPixels, 0) << "the ring's left side is drawn in the accent colour";

    // A snapshot is written only when SUVEL_SNAPSHOT_DIR is set; any earlier file of that name is
    // replaced.
    if (const auto folder = juce::SystemStats::getEnvironmentVariable ("SUVEL_SNAPSHOT_DIR", {}); folder.isNotEmpty())
    {
        const auto file = juce::File (folder).getChildFile ("focus-ring-amp-80.png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}
} // namespace
