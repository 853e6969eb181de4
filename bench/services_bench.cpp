// Cost of the localization against references measured in the same run.
//
// - translate_page_vs_copy: re-translating a page of 200 labels (the
//   untranslated texts put back, then every token looked up and replaced,
//   as a language switch does) against copying the 200 translated strings
//   into a fresh list; goal at most 20x.
// - csv_parse_vs_read: parsing a language table of 10,000 rows into
//   records (every field's text unquoted into the table's block, as the
//   localization reads them) against reading the same bytes from its file;
//   goal at most 10x.
// The table comes first; the last lines are "RATIO <name> <value> <limit>".
// --smoke runs every path briefly (a ctest keeps the program from rotting).
#include "BenchRun.h"
#include "i18n/CsvParser.h"
#include "i18n/InternationalizationScript.h"
#include "platform/harness/Harness.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kwo;
using platform::GameObject;
using platform::Ref;

constexpr int kLabels = 200;
constexpr int kRows = 10'000;

// A table row as the app's tables have them: an id, a German and an
// English text of everyday lengths.
std::string Row(int i)
{
    return "Label" + std::to_string(i) + ";Ger\xc3\xa4teliste bearbeiten " + std::to_string(i)
        + ";Edit the device list " + std::to_string(i) + "\n";
}

std::string Table(int rows)
{
    std::string text = "version_1\nTextId;German;English\n";
    for (int i = 0; i < rows; ++i)
        text += Row(i);
    return text;
}

struct Page {
    platform::Harness phone;
    InternationalizationScript* i18n = nullptr;
    std::vector<platform::Text*> labels;

    Page()
    {
        phone.Boot([&](platform::Scene&) {
            Ref<GameObject> page = GameObject::Create("Page");
            i18n = page->AddComponent<InternationalizationScript>();
            i18n->DefineGlobalLanguageFlag = true;
            i18n->IncludeChildrenFlag = true;
            i18n->GlobalLanguage = LanguageId::German;
            i18n->LanguageDataCsv = std::make_shared<const TextAsset>(TextAsset{"texts", Table(kLabels)});
            for (int i = 0; i < kLabels; ++i) {
                Ref<GameObject> row = GameObject::Create("Row" + std::to_string(i), page);
                auto* label = row->AddComponent<platform::Text>();
                label->SetText("IDS_Label" + std::to_string(i));
                labels.push_back(label);
            }
        });
    }
};

Page& ThePage()
{
    static Page page;
    return page;
}

void BM_TranslatePage(benchmark::State& state)
{
    Page& page = ThePage();
    auto scope = page.phone.MakeCurrent();
    for (auto _ : state) {
        page.i18n->Reset();
        page.i18n->Refresh();
        benchmark::DoNotOptimize(page.labels.back()->GetText().data());
    }
    if (page.i18n->TranslatedSlotCount() != kLabels || page.labels[7]->GetText().find("IDS_") == 0)
        state.SkipWithError("the page was not translated");
}
BENCHMARK(BM_TranslatePage)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_CopyPageTexts(benchmark::State& state)
{
    Page& page = ThePage();
    auto scope = page.phone.MakeCurrent();
    page.i18n->Reset();
    page.i18n->Refresh();
    std::vector<std::string> texts;
    for (const platform::Text* label : page.labels)
        texts.push_back(label->GetText());
    for (auto _ : state) {
        std::vector<std::string> copy = texts;
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyPageTexts)->Unit(benchmark::kMicrosecond)->Repetitions(5);

std::string TableFile()
{
    static const std::string path = [] {
        const std::string p
            = (std::filesystem::temp_directory_path() / "kwo_services_bench_table.csv").string();
        std::ofstream(p, std::ios::binary | std::ios::trunc) << Table(kRows);
        return p;
    }();
    return path;
}

std::string ReadFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::string text(static_cast<size_t>(std::filesystem::file_size(path)), '\0');
    size_t done = 0;
    while (fd >= 0 && done < text.size()) {
        const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (fd >= 0)
        ::close(fd);
    return text;
}

void BM_ReadTableBytes(benchmark::State& state)
{
    const std::string path = TableFile();
    for (auto _ : state) {
        std::string text = ReadFile(path);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_ReadTableBytes)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_ParseTable(benchmark::State& state)
{
    const std::string text = ReadFile(TableFile());
    size_t records = 0;
    for (auto _ : state) {
        const CsvTable parsed = CsvParser::ParseTable(text, u';', u'"');
        records = parsed.RecordCount();
        benchmark::DoNotOptimize(parsed.Field(records - 1, 2).data());
    }
    if (records != kRows + 2)
        state.SkipWithError("the table did not parse into a record per row");
}
BENCHMARK(BM_ParseTable)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Each side's best of its repetitions: on a shared machine one slow
// repetition of either side would otherwise decide the ratio.
class BestOfReporter : public kwo::bench::CollectingReporter {
public:
    BestOfReporter()
        : CollectingReporter(Clock::kCpu)
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.run_name.function_name;
            const double time = run.GetAdjustedCPUTime();
            auto [it, added] = mBest.emplace(name, time);
            if (!added && time < it->second)
                it->second = time;
        }
        CollectingReporter::ReportRuns(runs);
    }
    double Best(const std::string& name) const
    {
        auto it = mBest.find(name);
        return it == mBest.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, double> mBest;
};

} // namespace

int main(int argc, char** argv)
{
    BestOfReporter reporter;
    kwo::bench::RunBenchmarks(argc, argv, reporter);
    const double translate = reporter.Best("BM_TranslatePage");
    const double copy = reporter.Best("BM_CopyPageTexts");
    const double parse = reporter.Best("BM_ParseTable");
    const double read = reporter.Best("BM_ReadTableBytes");
    std::printf("RATIO translate_page_vs_copy %.2f 20\n", copy > 0 ? translate / copy : 0.0);
    std::printf("RATIO csv_parse_vs_read %.2f 10\n", read > 0 ? parse / read : 0.0);
    std::filesystem::remove(TableFile());
    return 0;
}
