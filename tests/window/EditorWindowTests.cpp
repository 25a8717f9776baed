// The editor's menus, dialogs and keys as a person meets them: these need a display, and run on a
// virtual one.

#include "OpenEditor.h"
#include "MessageLoop.h"
#include "EditorPaletteCheck.h"
#include "TestSupport.h"

#include "editor/SuvelEditor.h"
#include "editor/widgets/TunerPanel.h"

#include <algorithm>

namespace
{
using namespace suvel;
using suvel::test::expectProgramColours;

using suvel::test::runMessages;

juce::AlertWindow* openDialog()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* dialog = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (i)))
            return dialog;
    return nullptr;
}

struct EditorWindowTest : public suvel::test::ProcessorFixture
{
    std::unique_ptr<SuvelEditor> editor = suvel::test::openEditor (*processor);

    EditorWindowTest()
    {
        editor->setSize (1600, 900);
        editor->addToDesktop (0);
        editor->setVisible (true);
        runMessages();
    }

    ~EditorWindowTest() override
    {
        editor.reset();
        runMessages();
    }

    juce::TextButton* button (const juce::String& text) const
    {
        for (const auto& widget : editor->getPageWidgets())
            if (auto* b = dynamic_cast<juce::TextButton*> (widget.get()); b != nullptr && b->getButtonText() == text)
                return b;
        return nullptr;
    }

    /** Whether a pixel is the surface, or a palette colour laid over it at some opacity. */
    static bool isPaletteOnSurface (juce::Colour pixel)
    {
        for (auto c : { Palette::ink, Palette::mutedInk, Palette::background, Palette::accent, Palette::border, Palette::surface })
        {
            const auto s = Palette::surface;
            const int dr = c.getRed() - s.getRed(), dg = c.getGreen() - s.getGreen(), db = c.getBlue() - s.getBlue();
            const int span = std::max ({ std::abs (dr), std::abs (dg), std::abs (db) });
            const float a = span == 0 ? 0.0f
                          : (float) (std::abs (dr) == span ? pixel.getRed() - s.getRed()
                                     : std::abs (dg) == span ? pixel.getGreen() - s.getGreen() : pixel.getBlue() - s.getBlue())
                                / (float) (std::abs (dr) == span ? dr : std::abs (dg) == span ? dg : db);
            if (a < -0.02f || a > 1.02f)
                continue;
            const auto blend = s.interpolatedWith (c, juce::jlimit (0.0f, 1.0f, a));
            if (std::abs (blend.getRed() - pixel.getRed()) <= 3 && std::abs (blend.getGreen() - pixel.getGreen()) <= 3
                && std::abs (blend.getBlue() - pixel.getBlue()) <= 3)
                return true;
        }
        return false;
    }

    /** A dialog drawn in the editor's look: the program's colours, its paper the surface, its icon
        (the framework's teal or red otherwise) a palette colour over the paper. */
    void expectEditorsDialog (juce::AlertWindow& dialog, const juce::String& what) const
    {
        EXPECT_EQ (&dialog.getLookAndFeel(), &editor->getLookAndFeel()) << what;
        expectProgramColours (dialog, what);
        const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds());
        EXPECT_EQ (image.getPixelAt (image.getWidth() - 6, image.getHeight() / 2), Palette::surface) << what;
        for (int y = 4; y < image.getHeight() / 2; y += 3)
            EXPECT_TRUE (isPaletteOnSurface (image.getPixelAt (6, y))) << what << " at (6, " << y << ") "
                                                                         << image.getPixelAt (6, y).toDisplayString (false);
    }
};

TEST_F (EditorWindowTest, ThePlaylistMenuHasTheEditorsLook)
{
    editor->setPage (EditorPage::Presets);
    ASSERT_GT (editor->getLibraryPanel().getNumRows(), 0);

    juce::ListBox* list = nullptr;
    for (auto* child : editor->getContent().getChildren())
        if (auto* box = dynamic_cast<juce::ListBox*> (child))
            list = box;
    ASSERT_NE (list, nullptr);

    const auto childrenBefore = editor->getNumChildComponents();
    const juce::Point<float> where (200.0f, 10.0f);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent rightClick (juce::Desktop::getInstance().getMainMouseSource(), where,
                                       juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), 1.0f, 0.0f, 0.0f,
                                       0.0f, 0.0f, list, list, now, where, now, 1, false);
    editor->getLibraryPanel().listBoxItemClicked (0, rightClick);

    // The menu opens inside the editor, as its last child.
    ASSERT_EQ (editor->getNumChildComponents(), childrenBefore + 1);
    auto* menu = editor->getChildComponent (editor->getNumChildComponents() - 1);
    EXPECT_EQ (&menu->getLookAndFeel(), &editor->getLookAndFeel());
    expectProgramColours (*menu, "playlist menu");

    const auto image = menu->createComponentSnapshot (menu->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() - 4), Palette::surface) << "the menu's paper";

    juce::PopupMenu::dismissAllActiveMenus();
    runMessages();
}

// Message boxes and the New playlist dialog are desktop windows: they once drew in the framework's
// dark colours. Closing the editor closes them, since they draw with its look.
TEST_F (EditorWindowTest, MessageBoxesAndTheNewPlaylistDialogHaveTheEditorsLook)
{
    editor->setPage (EditorPage::Presets);
    ASSERT_NE (button ("+"), nullptr);

    button ("+")->onClick();
    auto* newPlaylist = openDialog();
    ASSERT_NE (newPlaylist, nullptr);
    EXPECT_EQ (newPlaylist->getName(), "New playlist");
    expectEditorsDialog (*newPlaylist, "New playlist");
    newPlaylist->exitModalState (0);
    runMessages();
    ASSERT_EQ (openDialog(), nullptr);

    // With eight playlists "+" explains the limit in a message box.
    while (processor->getLibrary().getPlaylists().size() < 8)
        ASSERT_TRUE (processor->getLibrary().addPlaylist ("Set " + juce::String (processor->getLibrary().getPlaylists().size())));
    editor->setPage (EditorPage::Presets);
    button ("+")->onClick();
    auto* limit = openDialog();
    ASSERT_NE (limit, nullptr);
    EXPECT_EQ (limit->getName(), "Playlists");
    expectEditorsDialog (*limit, "the Playlists message");

    const juce::Component::SafePointer<juce::Component> stillOpen (limit);
    editor.reset();
    runMessages();
    EXPECT_EQ (stillOpen.getComponent(), nullptr) << "closing the editor closes its dialogs";
    EXPECT_EQ (openDialog(), nullptr);
}

// The key as the window delivers it: to the focused text box first, then up to its parents.
TEST_F (EditorWindowTest, EscapeTypedInTheTextBoxChangesThePage)
{
    editor->setPage (EditorPage::Amp);
    editor->setPage (EditorPage::TonePrompt);
    auto& box = editor->getLibraryPanel().getSearchBox();
    box.grabKeyboardFocus();
    runMessages();
    ASSERT_TRUE (box.hasKeyboardFocus (true));

    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    runMessages();
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Presets);

    box.grabKeyboardFocus();
    runMessages();
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    runMessages();
    EXPECT_EQ (editor->getCurrentPage(), EditorPage::Amp);
}
} // namespace
