#include "store/ExportedList.h"

#include "store/Crypt.h"

namespace kwo {

void ExportedList::Fields(platform::JsonFields& f)
{
    f("mList", mList);
    f("mCs", mCs);
}

void ExportedList::Add(std::shared_ptr<ExportedData> data)
{
    if (data)
        mList.push_back(std::move(data));
}

namespace {

// The list value on its own, rendered by the serializer: the text of a
// record whose only member is the list, without the member's frame.
class ListValue : public platform::ISerializable {
public:
    explicit ListValue(std::vector<std::shared_ptr<ExportedData>>& list)
        : mList(list)
    {
    }
    void Fields(platform::JsonFields& f) override { f("mList", mList); }

private:
    std::vector<std::shared_ptr<ExportedData>>& mList;
};

constexpr std::string_view kListFrameBegin = R"({"mList":)";
constexpr std::string_view kListFrameEnd = "}";

} // namespace

std::string ExportedList::GetChecksum() const
{
    try {
        for (const auto& entry : mList)
            if (!entry)
                return "";
        // The serializer only reads through Fields; the list is not changed.
        ListValue value(const_cast<std::vector<std::shared_ptr<ExportedData>>&>(mList));
        const std::string text = platform::JsonSerializer::ToJson(value);
        if (text.size() < kListFrameBegin.size() + kListFrameEnd.size() || !text.starts_with(kListFrameBegin)
            || !text.ends_with(kListFrameEnd))
            return "";
        const std::string_view list(text.data() + kListFrameBegin.size(),
            text.size() - kListFrameBegin.size() - kListFrameEnd.size());
        return Crypt::GetTextHashBase64(list);
    } catch (...) {
        return "";
    }
}

std::string ExportedList::ExportToJson()
{
    try {
        mCs = GetChecksum();
        if (mCs.empty())
            return "";
        return platform::JsonSerializer::ToJson(*this);
    } catch (...) {
        return "";
    }
}

ExportedList ExportedList::ImportFromJson(std::string_view json)
{
    try {
        ExportedList parsed;
        if (!platform::JsonSerializer::FromJsonOverwrite(json, parsed))
            return {};
        for (const auto& entry : parsed.mList)
            if (!entry)
                return {};
        const std::string expected = parsed.GetChecksum();
        if (expected.empty() || parsed.mCs != expected)
            return {};
        return parsed;
    } catch (...) {
        return {};
    }
}

} // namespace kwo
