// SPDX-License-Identifier: MIT
// The example language files in lang/: each one translates every text that
// program kessolo shows, uses only characters the font draws, keeps the
// radio knobs' markers and minutes, and every translation fits where the
// window draws it.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "alarm.h"
#include "button.h"
#include "countdown.h"
#include "fixture.h"
#include "guards.h"
#include "layout.h"
#include "pictures.h"
#include "radbott.h"
#include "rur1.h"
#include "screen.h"
#include "symbole.h"
#include "text.h"
#include "view.h"

namespace fs = std::filesystem;

namespace {

fs::path sourceDir() { return KESSOLO_SOURCE_DIR; }

// ---------------------------------------------------------------- the texts of program kessolo

const std::string kTitle = kGroupTitle;
const std::string kInfoButton = kInfoButtonLabel;
const std::string kAlarm = kAlarmText;
const std::string kReady = kReadyText;
const std::string kInfo = kInfoText;
const std::vector<std::string> kLabels(std::begin(kSteepingLabels), std::end(kSteepingLabels));

// How the radio group composes a knob's text: marker, then label.
const std::string kChosen = "~0 ";
const std::string kOther = "~1 ";

// Caption and Notice are shown by the desktop (the window caption and the
// notification at the alarm), not drawn by the toolkit.
enum class Place { Title, InfoButton, Knob, Info, Caption, Notice };

struct Shown {
    std::string text;  // as the window hands it to the lookup
    Place place;
    int knob;  // Knob only: index of the label, from 0
};

// Every text the window looks up, in both marker forms for the knobs.
std::vector<Shown> shownTexts() {
    std::vector<Shown> all = {{kTitle, Place::Title, 0}, {kInfoButton, Place::InfoButton, 0}};
    for (int k = 0; k < static_cast<int>(kLabels.size()); ++k) {
        all.push_back({kChosen + kLabels[k], Place::Knob, k});
        all.push_back({kOther + kLabels[k], Place::Knob, k});
    }
    all.push_back({kInfo, Place::Info, 0});
    all.push_back({kAlarm, Place::Caption, 0});
    all.push_back({kReady, Place::Notice, 0});
    return all;
}

// Line feeds shown as '#', the way a language file writes them.
std::string asInFile(std::string s) {
    std::replace(s.begin(), s.end(), '\n', '#');
    return '"' + s + '"';
}

// ---------------------------------------------------------------- the window's layout
//
// The numbers the window assembly uses: a 229 x 119 window; the framed box
// at (5, 5), 210 x 100, its frame on its edges; the group 5 pixels inside
// it with its title at glyph size 2 and its knobs as layout.h places them;
// the info button's 13 x 10 rectangle in the bottom-right corner with its
// label 3 pixels down at glyph size 1; the info panel at (9, 22) at glyph
// size 2.

constexpr int kWindowW = 229, kWindowH = 119;
constexpr int kBoxX = 5, kBoxY = 5, kBoxW = 210, kBoxH = 100;
constexpr int kGroupX = kBoxX + 5, kGroupY = kBoxY + 5;
constexpr int kButtonX = kWindowW - 13, kButtonY = kWindowH - 9, kButtonW = 13, kButtonH = 10;
constexpr int kInfoX = 9, kInfoY = 22;

int spaceWidth(int size) { return static_cast<int>(findRecord(symbole::sB, size)[3]); }

int knobX(int k) { return knobCorner(k).x; }
int knobY(int k) { return knobCorner(k).y; }

struct Rect {
    int x0, y0, x1, y1;  // all edges inside
    bool empty() const { return x0 > x1 || y0 > y1; }
    bool inside(const Rect& r) const { return x0 >= r.x0 && y0 >= r.y0 && x1 <= r.x1 && y1 <= r.y1; }
};

std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << "(" << r.x0 << ", " << r.y0 << ")-(" << r.x1 << ", " << r.y1 << ")";
}

// Where a text may be drawn without touching anything else the window shows.
// Texts in the box keep at least a space's width from the next column and
// from the frame, so that they read as separate from them.
Rect allowedArea(const Shown& s) {
    const int gap = spaceWidth(2);
    const int boxRight = kBoxX + kBoxW - 1 - gap, boxBottom = kBoxY + kBoxH - 1;
    switch (s.place) {
        case Place::Title:
            // One line, above the first row of knobs.
            return {kGroupX, kGroupY, boxRight, knobY(0) - 1};
        case Place::Knob: {
            const int column = s.knob / kKnobsPerColumn;
            const int lastColumn = (static_cast<int>(kLabels.size()) - 1) / kKnobsPerColumn;
            const int right = column == lastColumn ? boxRight : knobX(s.knob) + kKnobColumnStep - 1 - gap;
            const int bottom = std::min(knobY(s.knob) + kKnobRowStep - 1, boxBottom);
            return {knobX(s.knob), knobY(s.knob), right, bottom};
        }
        case Place::Info:
            // The window, above the info button's rectangle.
            return {kInfoX, kInfoY, kWindowW - 1, kButtonY - 1};
        case Place::InfoButton: return {kButtonX, kButtonY, kWindowW - 1, kWindowH - 1};
        case Place::Caption:
        case Place::Notice: break;
    }
    return {0, 0, -1, -1};
}

// The smallest rectangle around every pixel that is not white.
Rect inkedArea(SDL_Surface* s) {
    Rect r{s->w, s->h, -1, -1};
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (!(pixelAt(s, x, y) == kWhite)) {
                r.x0 = std::min(r.x0, x);
                r.y0 = std::min(r.y0, y);
                r.x1 = std::max(r.x1, x);
                r.y1 = std::max(r.y1, y);
            }
    return r;
}

// ---------------------------------------------------------------- the language files

std::vector<std::string> languageFiles() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(sourceDir() / "lang", ec))
        if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(LanguageFiles, EnglishIsAmongThem) {
    const std::vector<std::string> names = languageFiles();
    EXPECT_NE(std::find(names.begin(), names.end(), "en"), names.end()) << "no lang/en.txt";
}

// Loads one file of lang/ through the toolkit's own loader into a clean
// table, in program kessolo's revision.
class LanguageFile : public ToolkitTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        path_ = sourceDir() / "lang" / (GetParam() + ".txt");
        BasicView loader;
        loader.setLanFile(path_.string());
        ASSERT_FALSE(BasicView::BV_LangIsGerman) << "cannot open " << path_;
        loaded_ = BasicView::BV_mapLanFile;
    }
    // The file's translation of `key`; empty when it has none.
    std::string translation(const std::string& key) const {
        const auto it = loaded_.find(key);
        return it == loaded_.end() ? std::string() : it->second;
    }

    fs::path path_;
    std::map<std::string, std::string> loaded_;
};

TEST_P(LanguageFile, TranslatesEveryShownText) {
    for (const Shown& s : shownTexts())
        EXPECT_NE(translation(s.text), "") << "no translation for " << asInFile(s.text);
}

TEST_P(LanguageFile, HasOnlyKeysTheProgramShows) {
    std::set<std::string> shown;
    for (const Shown& s : shownTexts()) shown.insert(s.text);
    for (const auto& [key, value] : loaded_) {
        // A last line feed makes the loader store one more pair, the empty
        // key with the empty value; anything else under the empty key means
        // the lines are out of step.
        if (key.empty() && value.empty()) continue;
        EXPECT_TRUE(shown.count(key)) << "key " << asInFile(key) << " (translated as " << asInFile(value)
                                      << ") is no text the program shows";
    }
}

TEST_P(LanguageFile, UsesOnlyCharactersTheFontDraws) {
    const auto check = [](const std::string& text, const char* what) {
        for (std::size_t i = 0; i < text.size();) {
            const CharUnit u = mapChar(text, i, true);
            EXPECT_NE(u.kind, CharUnit::Nothing)
                << what << ' ' << asInFile(text) << ": byte " << i << " (0x" << std::hex
                << static_cast<int>(static_cast<unsigned char>(text[i])) << std::dec << ") draws nothing";
            i += u.length;
        }
    };
    for (const auto& [key, value] : loaded_) {
        if (key == kReady) continue;  // the desktop's font shows the notification
        check(key, "key");
        check(value, "translation");
    }
}

TEST_P(LanguageFile, NotificationKeepsTheClockTimeAndTheMinutes) {
    // The program puts the clock time where %1 stands and the minutes where
    // %2 stands: each must be there exactly once, in whatever order.
    const std::string value = translation(kReady);
    SCOPED_TRACE(asInFile(value));
    for (const std::string mark : {"%1", "%2"}) {
        const auto at = value.find(mark);
        EXPECT_NE(at, std::string::npos) << mark << " missing";
        if (at != std::string::npos) {
            EXPECT_EQ(value.find(mark, at + 1), std::string::npos) << mark << " twice";
        }
    }
    const std::string filled = fillReadyText(value, "18:05", "3.5");
    EXPECT_NE(filled.find("18:05"), std::string::npos);
    EXPECT_NE(filled.find("3.5"), std::string::npos);
}

TEST_P(LanguageFile, KnobsKeepTheirMarkerAndMinutes) {
    for (const std::string& label : kLabels) {
        double minutes = 0;
        std::from_chars(label.data(), label.data() + label.size(), minutes);
        std::string rest[2];
        int form = 0;
        for (const std::string& marker : {kChosen, kOther}) {
            const std::string value = translation(marker + label);
            SCOPED_TRACE(asInFile(marker + label) + " -> " + asInFile(value));
            // The marker draws the knob's box; without it the knob has none.
            ASSERT_EQ(value.substr(0, marker.size()), marker);
            rest[form] = value.substr(marker.size());
            // The text right after the marker is the knob's time, with a
            // decimal point or a decimal comma.
            std::string number = rest[form];
            std::replace(number.begin(), number.end(), ',', '.');
            double shownMinutes = -1;
            const auto result = std::from_chars(number.data(), number.data() + number.size(), shownMinutes);
            EXPECT_TRUE(result.ec == std::errc()) << "no number after the marker";
            EXPECT_EQ(shownMinutes, minutes);
            ++form;
        }
        // Choosing a knob changes its box, not its text.
        EXPECT_EQ(rest[0], rest[1]) << "the two forms of " << label << " read differently";
    }
}

TEST_P(LanguageFile, EveryTextFitsWhereTheWindowDrawsIt) {
    // Twice the window, so that whatever runs over its edges is still seen.
    ScopedScreen screen(2 * kWindowW, 2 * kWindowH);
    int windowOrigin = 0;
    for (const Shown& s : shownTexts()) {
        if (s.place == Place::Caption || s.place == Place::Notice) continue;  // the desktop shows these
        SCOPED_TRACE(asInFile(s.text) + " -> " + asInFile(translation(s.text)));
        screen.fill(kWhite);
        Rect drawn;  // the text's bounding box as the toolkit records it
        if (s.place == Place::InfoButton) {
            Button b(0);
            b.BV_StartXDad = b.BV_StartYDad = &windowOrigin;
            b.set(s.text, kButtonX, kButtonY, kButtonW, kButtonH, "n");
            b.paint();
            drawn = {b.BT_Text.BV_minx, b.BT_Text.BV_miny, b.BT_Text.BV_maxx, b.BT_Text.BV_maxy};
        } else {
            Text t;
            t.BV_StartXDad = t.BV_StartYDad = &windowOrigin;
            if (s.place == Place::Title) t.set(s.text, kGroupX, kGroupY, 2, "u");
            if (s.place == Place::Knob) t.set(s.text, knobX(s.knob), knobY(s.knob), 2, "");
            if (s.place == Place::Info) t.set(s.text, kInfoX, kInfoY, 2, "");
            ASSERT_EQ(t.BV_Text, translation(s.text)) << "drawn without the file's translation";
            t.paint(1, -1, -1, -1);
            drawn = {t.BV_minx, t.BV_miny, t.BV_maxx, t.BV_maxy};
        }
        const Rect allowed = allowedArea(s);
        const Rect ink = inkedArea(screen);
        ASSERT_FALSE(ink.empty()) << "nothing drawn";
        EXPECT_TRUE(ink.inside(allowed)) << "drawn at " << ink << ", room is " << allowed;
        // A knob's box is its click area: it must not reach the next column.
        if (s.place == Place::Knob) {
            EXPECT_TRUE(drawn.inside(allowed)) << "click area " << drawn << ", room is " << allowed;
        }
    }
}

TEST_P(LanguageFile, TheWindowLooksUpNoOtherText) {
    // The program's own window, built as main builds it with the file as its
    // rur1.txt, painted with every knob chosen in turn and with the info
    // panel shown: every lookup must find its key in the file, so the table
    // gains no key.
    std::map<std::string, std::string> lookedUp;
    {
        const WorkingDirectory dir("kessolo-lang-" + GetParam());
        fs::copy_file(path_, dir.path() / "rur1.txt");
        BasicView::BV_mapLanFile.clear();
        BasicView::BV_LangIsGerman = true;
        {
            Start w;
            ASSERT_TRUE(w.init(X, Y, 32, 0));
            assembleWindow(w);
            EXPECT_EQ(TeeFertig, translation(kAlarm));
            EXPECT_EQ(FertigSeit, translation(kReady));
            for (unsigned int chosen = 1; chosen <= kLabels.size(); ++chosen) {
                w.rb1.RB_welch = chosen;
                w.paintall();
                EXPECT_EQ(w.rb1.RB_array[chosen - 1].Knopf.BV_Text,
                          translation(kChosen + kLabels[chosen - 1]));
            }
            EXPECT_EQ(w.rb1.RB_array[0].Knopf.BV_Text, translation(kOther + kLabels[0]));
            EXPECT_EQ(w.bt1.BT_Text.BV_Text, translation(kInfoButton));
            w.OnClick(Start::BT1);
            w.paintall();
            EXPECT_EQ(w.tx1.BV_Text, translation(kInfo));
            w.OnClick(Start::BT1);
            w.paintall();
        }
        lookedUp = BasicView::BV_mapLanFile;
        TeeFertig = kAlarmText;
        FertigSeit = kReadyText;
        SDL_Quit();
        BasicView::BV_screen = nullptr;
    }

    for (const auto& [key, value] : lookedUp)
        EXPECT_TRUE(loaded_.count(key))
            << "the window looked up " << asInFile(key) << ", which the file lacks";
}

INSTANTIATE_TEST_SUITE_P(Lang, LanguageFile, ::testing::ValuesIn(languageFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
