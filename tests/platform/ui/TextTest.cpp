/*
 * Checks how text is split into styled runs and then into lines. ParseRuns and PlainText are
 * tested on markup alone, while Layout is tested with wrapping. Widths are measured with LineWidth
 * instead of being written down, so the expectations hold whatever the font's metrics are.
 */
#include "platform/render/Renderer2D.h"
#include "platform/render/TextLayout.h"

#include <gtest/gtest.h>

#include <memory>

namespace kwo::platform {
namespace {

// Text measuring needs SDL_ttf running, which an off-screen renderer keeps up.
class TextTest : public ::testing::Test {
protected:
    std::unique_ptr<Renderer2D> r = Renderer2D::CreateOffscreen(64, 64);
};

TEST_F(TextTest, StrikeThroughMarkupSplitsIntoRuns)
{
    // Neighbouring runs of the same style merge into one, so two struck letters give a single
    // "xy". A tag that is never closed, or is not known, stays in the text as it was typed, and
    // empty text gives no runs at all.
    struct Case {
        const char* text;
        bool rich;
        std::vector<TextRun> runs;
    };
    const Case cases[] = {
        {"a<s>b</s>c", true, {{"a", false}, {"b", true}, {"c", false}}},
        {"<s>Mindestens 8 Zeichen</s>", true, {{"Mindestens 8 Zeichen", true}}},
        {"<s>x</s><s>y</s>", true, {{"xy", true}}},
        {"offen <s>bis zum Ende", true, {{"offen <s>bis zum Ende", false}}},
        {"a<s>b</s>c", false, {{"a<s>b</s>c", false}}},
        {"<b>fett</b>", true, {{"<b>fett</b>", false}}},
        {"", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto runs = TextLayout::ParseRuns(c.text, c.rich);
        // The sizes must agree before the loop indexes both lists.
        ASSERT_EQ(runs.size(), c.runs.size());
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].text, c.runs[i].text);
            EXPECT_EQ(runs[i].strike, c.runs[i].strike);
        }
    }
    EXPECT_EQ(TextLayout::PlainText("a<s>b</s>c", true), "abc");
}

TEST_F(TextTest, LinesBreakAtNewlinesAndBetweenWordsAndCutOverlongWords)
{
    ASSERT_NE(r, nullptr);
    // Joins the runs of each line, so that only the breaks are compared. A wrap width of 0 means
    // no wrapping.
    auto lines = [](std::string_view text, int wrap) {
        TextRequest req;
        req.text = text;
        req.pixelSize = 40;
        req.wrapWidth = wrap;
        std::vector<std::string> out;
        for (const auto& l : TextLayout::Layout(req).lines) {
            std::string s;
            for (const auto& run : l.runs)
                s += run.text;
            out.push_back(s);
        }
        return out;
    };
    const int word = TextLayout::LineWidth(FontWeight::Regular, 40, "Gerät");
    EXPECT_EQ(lines("Gerät Gerät", 0), (std::vector<std::string>{"Gerät Gerät"}));
    // There is room for one word but not for two, and the space at the break belongs to neither
    // line.
    EXPECT_EQ(lines("Gerät Gerät", word + 5), (std::vector<std::string>{"Gerät", "Gerät"}));
    EXPECT_EQ(lines("eins\nzwei", 0), (std::vector<std::string>{"eins", "zwei"}));
    // Umlauts are never split in the middle of their bytes.
    const auto cut = lines("ÄÖÜÄÖÜÄÖÜÄÖÜ", word);
    ASSERT_GT(cut.size(), 1u);
    std::string joined;
    for (const auto& l : cut) {
        EXPECT_LE(TextLayout::LineWidth(FontWeight::Regular, 40, l), word);
        // Joining the pieces shows that cutting neither loses a letter nor adds a hyphen.
        joined += l;
    }
    EXPECT_EQ(joined, "ÄÖÜÄÖÜÄÖÜÄÖÜ");
    // Markup spanning a break keeps its style on both lines.
    TextRequest req;
    req.text = "<s>Gerät Gerät</s>";
    req.pixelSize = 40;
    req.wrapWidth = word + 5;
    const auto block = TextLayout::Layout(req);
    ASSERT_EQ(block.lines.size(), 2u);
    EXPECT_TRUE(block.lines[1].runs.at(0).strike);
}

} // namespace
} // namespace kwo::platform
