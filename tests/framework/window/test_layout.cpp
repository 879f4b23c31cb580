// Windows built from definitions: positions from dialog units and the window's font, tabs,
// wallpaper and icons.
#include <gtest/gtest.h>

#include <QColor>
#include <QFont>
#include <QFontMetrics>

#include "framework/automation/automation.h"
#include "framework/window/model/dialog_units.h"
#include "framework/window/qt/gui_thread.h"
#include "framework/window/thread/window.h"
#include "framework/window/thread/window_manager.h"
#include "tests/framework/window/gui_test_support.h"

namespace {

using namespace window;
namespace automation = window::automation;

// The eight controls shared by both font sizes. Every position and size is in dialog units, so one
// table gives different pixel geometry under each window's font. ?PROMPT has no w or h, which the
// texts test relies on for a width taken from its text. ?HIDDEN carries HIDE and DISABLE, ?SAVE a
// standard icon instead of a file, and ?LOWER an icon file name.
constexpr ControlDef kFormControls[] = {
    {.feq = 1,
     .kind = ControlKind::Group,
     .label = "?GROUP",
     .x = 4,
     .y = 4,
     .w = 244,
     .h = 120,
     .text = "Send Test Email"},
    {.feq = 2,
     .kind = ControlKind::Prompt,
     .label = "?PROMPT",
     .x = 19,
     .y = 17,
     .text = "From Email:"},
    {.feq = 3,
     .kind = ControlKind::Entry,
     .label = "?ENTRY",
     .x = 58,
     .y = 16,
     .w = 178,
     .h = 10,
     .picture = "s127"},
    {.feq = 4,
     .kind = ControlKind::Button,
     .label = "?BUTTON",
     .x = 58,
     .y = 102,
     .w = 178,
     .h = 18,
     .text = "Send",
     .icon = "envelope3-32.ico",
     .tip = "Send it"},
    {.feq = 5,
     .kind = ControlKind::Entry,
     .label = "?SECRET",
     .x = 58,
     .y = 30,
     .w = 178,
     .h = 10,
     .picture = "s63",
     .flags = PASSWORD},
    {.feq = 6,
     .kind = ControlKind::Button,
     .label = "?HIDDEN",
     .x = 7,
     .y = 137,
     .w = 45,
     .h = 7,
     .text = "Help",
     .flags = HIDE | DISABLE},
    {.feq = 7,
     .kind = ControlKind::Button,
     .label = "?SAVE",
     .x = 150,
     .y = 130,
     .w = 60,
     .h = 24,
     .text = "&Save",
     .standard_icon = ICON_SAVE},
    {.feq = 8,
     .kind = ControlKind::Button,
     .label = "?LOWER",
     .x = 220,
     .y = 130,
     .w = 20,
     .h = 14,
     .icon = "waok.ico"},
};

// Matches kLargeFont except for caption, font size and wallpaper. Only this window has a
// wallpaper, so the grab test has to open this one.
constexpr WindowDef kSmallFont{.caption = "Layout small",
                               .w = 260,
                               .h = 160,
                               .font = "DejaVu Sans",
                               .font_size = 8,
                               .wallpaper = "Corvale-med.jpg",
                               .controls = kFormControls};
// Same controls and dialog-unit size as kSmallFont with a bigger font, so any growth in pixel
// geometry between the two windows comes from the font alone.
constexpr WindowDef kLargeFont{.caption = "Layout large",
                               .w = 260,
                               .h = 160,
                               .font = "DejaVu Sans",
                               .font_size = 14,
                               .controls = kFormControls};

// The pixel unit the definition's font gives, measured here with Qt directly.
DialogUnits MeasuredUnits(const char* family, int size) {
    // The average width is the advance of the 52 letters divided by 52 and rounded; an advance of
    // 312 pixels would give 6. The height is the font's line height from QFontMetrics.
    DialogUnits units;
    // The metrics are taken inside GuiCall, like the other direct Qt calls in these tests.
    GuiCall([&] {
        const QFontMetrics metrics(QFont(family, size));
        const int advance =
            metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        units.average_width = static_cast<int32_t>(std::lround(advance / 52.0));
        units.height = metrics.height();
    });
    return units;
}

// Opens the window, lets `check` look at it, then closes it.
void WithOpenWindow(const WindowDef& def, const std::function<void(int32_t id)>& check) {
    // The window is a local of the program lambda, so it closes when the lambda returns, after
    // check has run. ASSERT_TRUE in a void lambda only returns from that lambda, so a failed OPEN
    // skips check.
    gui_test::RunProgram([&] {
        Window window(def);
        ASSERT_TRUE(window.OPEN());
        check(window.Id());
    });
}

TEST(WindowLayoutTest, ControlsSitAtTheirDialogUnitsForTheWindowFont) {
    for (const WindowDef* def : {&kSmallFont, &kLargeFont}) {
        WithOpenWindow(*def, [&](int32_t id) {
            // The units are measured again for each definition, so the expectations follow
            // whatever font Qt actually resolves on this machine.
            const DialogUnits units = MeasuredUnits(def->font, def->font_size);
            auto entry = automation::State(id, "?ENTRY");
            ASSERT_TRUE(entry.exists);
            // A horizontal dialog unit is a quarter of the average width and a vertical one an
            // eighth of the line height. With an average width of 6 and a height of 14, x = 58*6/4
            // = 87 and y = 16*14/8 = 28. Rounding is checked as well, because each side is rounded
            // with lround.
            EXPECT_EQ(entry.x, static_cast<int>(std::lround(58 * units.average_width / 4.0)))
                << def->caption;
            EXPECT_EQ(entry.y, static_cast<int>(std::lround(16 * units.height / 8.0)))
                << def->caption;
            EXPECT_EQ(entry.w, static_cast<int>(std::lround(178 * units.average_width / 4.0)))
                << def->caption;
            EXPECT_EQ(entry.h, static_cast<int>(std::lround(10 * units.height / 8.0)))
                << def->caption;
            auto geometry = automation::WindowGeometry(id);
            // The client area follows the same rule from the window's own w and h. With the same
            // units it is 260*6/4 = 390 wide and 160*14/8 = 280 high.
            EXPECT_EQ(geometry.client_w,
                      static_cast<int>(std::lround(260 * units.average_width / 4.0)));
            EXPECT_EQ(geometry.client_h, static_cast<int>(std::lround(160 * units.height / 8.0)));
        });
    }
}

TEST(WindowLayoutTest, ALargerFontMovesAndGrowsEverything) {
    // The two states come from two windows opened one after the other. ?BUTTON has the same dialog
    // units in both definitions, so only the font can move it right and down and make it wider.
    // Height is not compared.
    automation::ControlState small, large;
    WithOpenWindow(kSmallFont, [&](int32_t id) { small = automation::State(id, "?BUTTON"); });
    WithOpenWindow(kLargeFont, [&](int32_t id) { large = automation::State(id, "?BUTTON"); });
    EXPECT_GT(large.x, small.x);
    EXPECT_GT(large.y, small.y);
    EXPECT_GT(large.w, small.w);
}

TEST(WindowLayoutTest, DefinitionStatesTextsTipsAndIcons) {
    WithOpenWindow(kSmallFont, [](int32_t id) {
        auto prompt = automation::State(id, "?PROMPT");
        EXPECT_EQ(prompt.text, "From Email:");
        // Only a positive width is required, because the exact text width depends on the font Qt
        // finds.
        EXPECT_GT(prompt.w, 0);  // a prompt without a size takes its text's
        auto button = automation::State(id, "?BUTTON");
        EXPECT_EQ(button.tip, "Send it");
        EXPECT_TRUE(button.has_icon);
        EXPECT_TRUE(automation::State(id, "?SAVE").has_icon);   // the layer's standard icon
        EXPECT_TRUE(automation::State(id, "?LOWER").has_icon);  // names match in any case
        auto secret = automation::State(id, "?SECRET");
        EXPECT_TRUE(secret.password);
        // The expected maximum length is the width in the s63 picture.
        EXPECT_EQ(secret.max_length, 63);
        auto hidden = automation::State(id, "?HIDDEN");
        EXPECT_FALSE(hidden.visible);
        EXPECT_FALSE(hidden.enabled);
        // Pressing a hidden, disabled button is expected to fail rather than act.
        EXPECT_FALSE(automation::Press(id, "?HIDDEN"));
    });
}

// A prompt given a width and height wraps its words inside that box, from its top line; one
// without takes the size of its text on one line.
TEST(WindowLayoutTest, APromptGivenASizeWrapsItsWordsInsideIt) {
    // ?NOTE has a 120 by 30 box that its sentence cannot fill on one line. ?LINE has no size, so
    // it is expected to take its text's single-line size.
    static constexpr ControlDef kPrompts[] = {
        {.feq = 1,
         .kind = ControlKind::Prompt,
         .label = "?NOTE",
         .x = 6,
         .y = 4,
         .w = 120,
         .h = 30,
         .text = "NOTE: In most cases, the only information needed is Account Name and Password."},
        {.feq = 2,
         .kind = ControlKind::Prompt,
         .label = "?LINE",
         .x = 6,
         .y = 40,
         .text = "Account Name and Password."},
    };
    static constexpr WindowDef kNotes{.caption = "Notes",
                                      .w = 140,
                                      .h = 60,
                                      .font = "DejaVu Sans",
                                      .font_size = 8,
                                      .controls = kPrompts};
    WithOpenWindow(kNotes, [](int32_t id) {
        const auto note = automation::State(id, "?NOTE");
        const auto line = automation::State(id, "?LINE");
        GuiCall([&] {
            const QFontMetrics metrics(QFont("DejaVu Sans", 8));
            const QString text = QString::fromStdString(note.text);
            // First the test proves that the text is wider than the box, so the check below really
            // tests wrapping and not a text that already fits.
            EXPECT_GT(metrics.horizontalAdvance(text), note.w)
                << "the note is longer than its box is wide";
            const QRect wrapped =
                metrics.boundingRect(QRect(0, 0, note.w, 0), Qt::TextWordWrap, text);
            EXPECT_LE(wrapped.height(), note.h) << "wrapped, it fits its box";
            // The unsized prompt must be at least as wide as its text and less than two line
            // spacings high.
            EXPECT_GE(line.w, metrics.horizontalAdvance(QString::fromStdString(line.text)));
            EXPECT_LT(line.h, 2 * metrics.lineSpacing()) << "one line";
        });
        // Drawn from the top: text in the first line's band and in the second's (one line
        // centred in the box would leave the first band empty).
        int line_spacing = 0;
        GuiCall([&] { line_spacing = QFontMetrics(QFont("DejaVu Sans", 8)).lineSpacing(); });
        const automation::Image picture = automation::Grab(id);
        ASSERT_FALSE(picture.Null());
        // The box's bottom-right pixel is taken as the background colour, which assumes no ink
        // reaches that corner.
        const uint32_t background = picture.Pixel(note.x + note.w - 1, note.y + note.h - 1);
        auto ink_in_band = [&](int top) {
            // The scan covers one line-spacing band of rows across the box's width, stops at the
            // box's bottom edge, and reports any pixel that differs from the background.
            for (int y = top; y < top + line_spacing && y < note.y + note.h; ++y) {
                for (int x = note.x; x < note.x + note.w; ++x) {
                    if (picture.Pixel(x, y) != background) return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(ink_in_band(note.y)) << "the first line at the top";
        EXPECT_TRUE(ink_in_band(note.y + line_spacing)) << "the words after it on the next line";
    });
}

TEST(WindowLayoutTest, GrabShowsTheWallpaper) {
    WithOpenWindow(kSmallFont, [](int32_t id) {
        const automation::Image image = automation::Grab(id);
        ASSERT_FALSE(image.Null());
        auto geometry = automation::WindowGeometry(id);
        // Grab is expected to capture the client area, so its width equals the client width from
        // WindowGeometry.
        EXPECT_EQ(image.width, geometry.client_w);
        // An empty corner of the client area shows the wallpaper's pale blue, not a plain grey.
        const QColor corner = QColor::fromRgb(image.Pixel(image.width - 3, image.height - 3));
        // Blue must exceed red by more than 10, which a neutral grey cannot do. On failure the
        // colour's name is printed.
        EXPECT_GT(corner.blue(), corner.red() + 10) << corner.name().toStdString();
    });
}

// Controls nest through parent. ?ON1 belongs to ?TAB1; ?OPTION belongs to ?TAB2, and the radios
// ?COMMA and ?PIPE belong to ?OPTION. The tabs have no coordinates and hang from the sheet. ?ON1
// and ?OPTION share the point 10,30, so only tab visibility keeps them apart.
constexpr ControlDef kSheetControls[] = {
    {.feq = 1,
     .kind = ControlKind::Sheet,
     .label = "?CURRENTTAB",
     .x = 4,
     .y = 4,
     .w = 200,
     .h = 100},
    {.feq = 2, .kind = ControlKind::Tab, .label = "?TAB1", .text = "First", .parent = 1},
    {.feq = 3,
     .kind = ControlKind::Entry,
     .label = "?ON1",
     .x = 10,
     .y = 30,
     .w = 50,
     .h = 10,
     .parent = 2},
    {.feq = 4, .kind = ControlKind::Tab, .label = "?TAB2", .text = "Second", .parent = 1},
    {.feq = 5,
     .kind = ControlKind::Option,
     .label = "?OPTION",
     .x = 10,
     .y = 30,
     .w = 100,
     .h = 23,
     .text = "Delimiter",
     .parent = 4},
    {.feq = 6,
     .kind = ControlKind::Radio,
     .label = "?COMMA",
     .x = 14,
     .y = 40,
     .text = "Comma",
     .parent = 5,
     .value = "C"},
    {.feq = 7,
     .kind = ControlKind::Radio,
     .label = "?PIPE",
     .x = 60,
     .y = 40,
     .text = "Pipe",
     .parent = 5,
     .value = "P"},
};
// Unlike the form windows, this definition names no font or font size.
constexpr WindowDef kSheetWindow{
    .caption = "Sheet", .w = 210, .h = 110, .controls = kSheetControls};

TEST(WindowLayoutTest, ATabShowsOnlyItsOwnControls) {
    WithOpenWindow(kSheetWindow, [](int32_t id) {
        // The first tab is expected to show at open, so the radio two levels inside the second tab
        // starts hidden.
        EXPECT_TRUE(automation::State(id, "?ON1").visible);
        EXPECT_FALSE(automation::State(id, "?COMMA").visible);
        ASSERT_TRUE(automation::ChooseTab(id, "?TAB2"));
        EXPECT_FALSE(automation::State(id, "?ON1").visible);
        EXPECT_TRUE(automation::State(id, "?COMMA").visible);
        // After the tab is chosen, the sheet's value reads as the chosen tab's number in text
        // form.
        EXPECT_EQ(automation::Read(id, "?CURRENTTAB"), "2");
        EXPECT_EQ(automation::State(id, "?TAB2").text, "Second");
    });
}

}  // namespace
