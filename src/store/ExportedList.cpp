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

std::string ExportedList::GetChecksum() const
{
    try {
        std::string text = "[";
        bool first = true;
        for (const auto& entry : mList) {
            if (!entry)
                return "";
            if (!first)
                text += ',';
            first = false;
            const std::string json = platform::JsonSerializer::ToJson(*entry);
            if (json.empty())
                return "";
            text += json;
        }
        text += ']';
        return Crypt::GetTextHashBase64(text);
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
