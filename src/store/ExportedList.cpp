#include "store/ExportedList.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/Sha256.h"

#include <array>
#include <cstddef>
#include <cstdint>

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

// Reads the received text straight into the records, with what the record
// serializer's check-then-read load accepts: the whole text one object;
// mList an array of entry objects (a null entry is kept and rejects the
// list); mCs and each entry's four members strings; other members of any
// type ignored; a name given twice counts with its last value only, so a
// wrong type counts against a member only if its last value has it. A list
// of thousands of devices would otherwise be built as a tree of as many
// small allocations, copied out of it and freed again.
class ListReader {
public:
    using Json = nlohmann::ordered_json;

    bool Ok() const { return mTopSeen && !mListBad && !mNullEntry && !mCsBad; }

    bool null() { return Scalar(Kind::Null, nullptr); }
    bool boolean(bool) { return Scalar(Kind::Other, nullptr); }
    bool number_integer(Json::number_integer_t) { return Scalar(Kind::Other, nullptr); }
    bool number_unsigned(Json::number_unsigned_t) { return Scalar(Kind::Other, nullptr); }
    bool number_float(Json::number_float_t, const Json::string_t&) { return Scalar(Kind::Other, nullptr); }
    bool string(Json::string_t& value) { return Scalar(Kind::String, &value); }
    bool binary(Json::binary_t&) { return Scalar(Kind::Other, nullptr); }

    bool start_object(size_t)
    {
        if (mSkip > 0) {
            ++mSkip;
            return true;
        }
        switch (mAt) {
        case At::Start:
            mTopSeen = true;
            mAt = At::Top;
            return true;
        case At::Top:
            return Container();
        case At::List:
            mEntry = {};
            mEntryBad = {};
            mAt = At::Entry;
            return true;
        case At::Entry:
            return Container();
        }
        return false;
    }

    bool end_object()
    {
        if (mSkip > 0) {
            --mSkip;
            return true;
        }
        if (mAt == At::Entry) {
            for (bool bad : mEntryBad)
                mListBad = mListBad || bad;
            mList.push_back(std::make_shared<ExportedData>(
                std::move(mEntry[0]), std::move(mEntry[1]), std::move(mEntry[2]), std::move(mEntry[3])));
            mAt = At::List;
        } else {
            mAt = At::Start;
        }
        return true;
    }

    bool start_array(size_t)
    {
        if (mSkip > 0) {
            ++mSkip;
            return true;
        }
        if (mAt == At::Top && mMember == Member::List) {
            mAt = At::List;
            return true;
        }
        if (mAt == At::Start)
            return false;
        return Container();
    }

    bool end_array()
    {
        if (mSkip > 0) {
            --mSkip;
            return true;
        }
        mAt = At::Top;
        return true;
    }

    bool key(Json::string_t& name)
    {
        if (mSkip > 0)
            return true;
        if (mAt == At::Top) {
            mMember = name == "mList" ? Member::List : name == "mCs" ? Member::Cs : Member::Other;
            // A repeated name: only its last value counts.
            if (mMember == Member::List) {
                mList.clear();
                mListBad = false;
                mNullEntry = false;
            } else if (mMember == Member::Cs) {
                mCs.clear();
                mCsBad = false;
            }
            return true;
        }
        mField = mcNoField;
        for (size_t i = 0; i < mcFieldNames.size(); ++i)
            if (name == mcFieldNames[i])
                mField = i;
        if (mField != mcNoField)
            mEntryBad[mField] = false;
        return true;
    }

    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    std::vector<std::shared_ptr<ExportedData>> mList;
    std::string mCs;

private:
    enum class At { Start, Top, List, Entry };
    enum class Member { List, Cs, Other };
    enum class Kind { Null, String, Other };
    static constexpr std::array<std::string_view, 4> mcFieldNames{"mDn", "mPnr", "mDid", "mKey"};
    static constexpr size_t mcNoField = mcFieldNames.size();

    // A nested object or array as a member's value: skipped, and wrong for
    // a member that must be a string.
    bool Container()
    {
        Mismatch();
        mSkip = 1;
        return true;
    }

    void Mismatch()
    {
        if (mAt == At::List) {
            mListBad = true;
        } else if (mAt == At::Top) {
            if (mMember == Member::List)
                mListBad = true;
            else if (mMember == Member::Cs)
                mCsBad = true;
        } else if (mAt == At::Entry && mField != mcNoField) {
            mEntryBad[mField] = true;
        }
    }

    bool Scalar(Kind kind, Json::string_t* value)
    {
        if (mSkip > 0)
            return true;
        switch (mAt) {
        case At::Start:
            return false;
        case At::List:
            if (kind == Kind::Null)
                mNullEntry = true;
            else
                mListBad = true;
            return true;
        case At::Top:
            if (kind == Kind::String && mMember == Member::Cs)
                mCs = std::move(*value);
            else
                Mismatch();
            return true;
        case At::Entry:
            if (mField == mcNoField)
                return true;
            // Copied, not moved: the parser's buffer keeps its room for the
            // next value instead of regrowing from nothing for each, and the
            // field gets a block of its own size.
            if (kind == Kind::String)
                mEntry[mField].assign(*value);
            else
                Mismatch();
            return true;
        }
        return false;
    }

    At mAt = At::Start;
    Member mMember = Member::Other;
    size_t mField = mcNoField;
    size_t mSkip = 0;
    bool mTopSeen = false;
    bool mListBad = false;
    bool mNullEntry = false;
    bool mCsBad = false;
    std::array<std::string, mcFieldNames.size()> mEntry;
    std::array<bool, mcFieldNames.size()> mEntryBad{};
};

} // namespace

std::string ExportedList::GetChecksum() const
{
    try {
        for (const auto& entry : mList)
            if (!entry)
                return "";
        // The text the list renders to, "[" + the entries joined by "," +
        // "]", hashed entry by entry as it is rendered: a list of thousands
        // never stands as one text of megabytes only to be read once.
        constexpr size_t kPiece = 16 * 1024;
        platform::Sha256Stream hash;
        std::string piece;
        piece.reserve(2 * kPiece);
        piece.push_back('[');
        bool first = true;
        for (const auto& entry : mList) {
            if (!first)
                piece.push_back(',');
            first = false;
            // The serializer only reads through Fields; the entry is not changed.
            platform::JsonSerializer::AppendJson(const_cast<ExportedData&>(*entry), piece);
            if (piece.size() >= kPiece) {
                hash.Update(piece);
                piece.clear();
            }
        }
        piece.push_back(']');
        hash.Update(piece);
        return platform::Base64Encode(hash.Finish());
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
        ListReader reader;
        if (!nlohmann::ordered_json::sax_parse(json.begin(), json.end(), &reader) || !reader.Ok())
            return {};
        for (const auto& entry : reader.mList)
            for (const std::string* field :
                {&entry->DeviceName(), &entry->PlaceNr(), &entry->DeviceId(), &entry->AesKey()})
                if (field->size() > mcMaxFieldBytes)
                    return {};
        ExportedList parsed;
        parsed.mList = std::move(reader.mList);
        parsed.mCs = std::move(reader.mCs);
        const std::string expected = parsed.GetChecksum();
        if (expected.empty() || parsed.mCs != expected)
            return {};
        return parsed;
    } catch (...) {
        return {};
    }
}

} // namespace kwo
