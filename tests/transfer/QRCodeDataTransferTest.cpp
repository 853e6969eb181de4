/*
 * Takes text through QRCodeDataTransfer in both directions: it is gzipped, turned into Base64, cut
 * into pieces of 200 characters and given a head of identifier, index and count, then collected
 * into slots and converted back. The state of a collection belongs to the caller: a Slots value,
 * empty until the first valid chunk sizes it, and a counter of filled slots. Both go by reference
 * into each AddReceivedQRCodeData call and have to stay together, so a new collection needs an
 * empty Slots and a counter of 0. The helpers build chunks, inputs of an exact size and an
 * independent decoding, so that a mistake in one direction cannot hide behind the other.
 */
#include "transfer/QRCodeDataTransfer.h"

#include "platform/crypto/Base64.h"
#include "platform/data/Gzip.h"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

namespace kwo {
namespace {

using Slots = std::optional<ReceivedQRCodeData>;

// The fields are joined unchecked, so a case can spell an index such as "0x1" or a piece of any
// length that GetQRCodeDataToSend would not produce.
std::string Chunk(const std::string& index, const std::string& count, const std::string& piece)
{
    return QRCodeDataTransfer::mcQRCodeId + index + count + piece;
}

// Text that deflate cannot shrink much, so its gzip size follows its length.
std::string RandomLetters(size_t length, unsigned seed)
{
    // These are the 64 characters of Base64, so the text can also stand in for encoded data where
    // a case calls CutIntoPieces directly.
    static const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+/";
    std::mt19937 random(seed);
    std::string text(length, ' ');
    for (char& c : text) {
        c = alphabet[random() % alphabet.size()];
    }
    return text;
}

// The shortest prefix of random letters whose gzip member has exactly
// `bytes` bytes (none when no prefix lands on it).
std::optional<std::string> TextWithGzipSize(size_t bytes)
{
    // Four letters for each wanted byte are plenty: at six bits a letter they compress to about
    // three times the size searched for.
    const std::string letters = RandomLetters(4 * bytes, 7);
    // Each prefix is compressed anew, which is affordable only for the small sizes asked for here.
    // The size can stay the same or skip a value as the text grows, so a hit is not certain.
    for (size_t length = 1; length <= letters.size(); ++length) {
        const std::string text = letters.substr(0, length);
        const auto gz
            = platform::GzipCompress(std::span(reinterpret_cast<const uint8_t*>(text.data()), length));
        if (gz && gz->size() == bytes) {
            return text;
        }
    }
    return std::nullopt;
}

// Undoes the sending side without ReceivedQRCodeDataConverter. The blanks behind the last piece go
// into the decoder as well, which has to pass over them. The two marker texts show in a failed
// comparison which step gave up.
std::string Decoded(const std::vector<std::string>& pieces)
{
    std::string joined;
    for (const auto& piece : pieces) {
        joined += piece;
    }
    const auto gz = platform::Base64Decode(joined);
    if (!gz) {
        return "<bad base64>";
    }
    const auto bytes = platform::GzipDecompress(*gz);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<bad gzip>";
}

// A collection fed with the given chunks; the result of the last one.
bool Feed(const std::vector<std::string>& chunks, Slots& slots, int& counter)
{
    // Only the answer to the last chunk is kept; an earlier completion would be overwritten. Slots
    // and counter are not reset, so a second call goes on with the same collection.
    bool complete = false;
    for (const auto& chunk : chunks) {
        complete = QRCodeDataTransfer::AddReceivedQRCodeData(chunk, slots, counter);
    }
    return complete;
}

TEST(QRCodeDataTransferTest, PiecesAre200CharactersOfBase64PaddedWithBlanks)
{
    struct Case {
        const char* what;
        size_t base64Length;
        std::vector<size_t> usedLengths;
    };
    const Case cases[] = {
        {"exactly one piece needs no padding", 200, {200}},
        {"one character more opens a second piece", 201, {200, 1}},
        {"short text is one padded piece", 4, {4}},
        {"the largest transfer", 999 * 200, std::vector<size_t>(999, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base64 = RandomLetters(c.base64Length, 3);
        const auto pieces = QRCodeDataTransfer::CutIntoPieces(base64);
        ASSERT_EQ(pieces.size(), c.usedLengths.size());
        // Marks where the current piece starts in the Base64 text. With 201 characters, piece 0
        // takes 0 to 199, and piece 1 takes the one at 200 followed by 199 blanks.
        size_t at = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            ASSERT_EQ(pieces[i].size(), 200u);
            EXPECT_EQ(pieces[i].substr(0, c.usedLengths[i]), base64.substr(at, c.usedLengths[i]));
            EXPECT_EQ(pieces[i].substr(c.usedLengths[i]), std::string(200 - c.usedLengths[i], ' '));
            at += c.usedLengths[i];
        }
    }
}

TEST(QRCodeDataTransferTest, PreparedDataIsTheGzipOfTheTextInBase64)
{
    // Padded Base64 comes in fours: 150 gzip bytes are exactly 200
    // characters, 151 bytes are 204 and need a second piece of four.
    struct Case {
        size_t gzipBytes;
        size_t pieceCount;
        size_t lastUsed;
    };
    for (const Case c : {Case{150, 1, 200}, Case{151, 2, 4}}) {
        SCOPED_TRACE(c.gzipBytes);
        const auto text = TextWithGzipSize(c.gzipBytes);
        ASSERT_TRUE(text);
        const auto pieces = QRCodeDataTransfer::GetPreparedSendData(*text);
        ASSERT_EQ(pieces.size(), c.pieceCount);
        // Base64 has no blank, so the first blank is where the data ends. A piece filled to 200
        // has none, and find gives npos.
        EXPECT_EQ(pieces.back().find(' '), c.lastUsed == 200 ? std::string::npos : c.lastUsed);
        EXPECT_EQ(Decoded(pieces), *text);
        const std::string first = QRCodeDataTransfer::GetQRCodeDataToSend(pieces, 0);
        // The 7 belongs to the identifier; the index 000 follows it and then the count.
        EXPECT_EQ(first.substr(0, 15), "kwodtmmz7000" + std::string(c.pieceCount == 1 ? "001" : "002"));
    }
    // Each umlaut is two bytes in UTF-8. Comparing the decoded bytes with the input shows that no
    // conversion or byte order mark crept in.
    const std::string umlauts = "{\"mList\":[{\"mDn\":\"Gerät Süd\"}],\"mCs\":\"ä\"}";
    EXPECT_EQ(Decoded(QRCodeDataTransfer::GetPreparedSendData(umlauts)), umlauts) << "UTF-8 bytes, no BOM";
    EXPECT_TRUE(QRCodeDataTransfer::GetPreparedSendData(std::nullopt).empty());
    EXPECT_TRUE(QRCodeDataTransfer::GetPreparedSendData("").empty());
}

TEST(QRCodeDataTransferTest, ChunksCarryIdentifierIndexAndCountInThreeDigits)
{
    const auto five = QRCodeDataTransfer::CutIntoPieces(RandomLetters(5 * 200, 1));
    const std::string second = QRCodeDataTransfer::GetQRCodeDataToSend(five, 1);
    // Nine characters of identifier, three of index, three of count and 200 of piece make 215.
    ASSERT_EQ(second.size(), 215u);
    EXPECT_EQ(second.substr(0, 15), "kwodtmmz7001005");
    EXPECT_EQ(second.substr(15), five[1]);
    EXPECT_EQ(QRCodeDataTransfer::GetQRCodeDataToSend(five, 5), "") << "no piece 5 of 5";

    const auto most = QRCodeDataTransfer::CutIntoPieces(RandomLetters(999 * 200, 1));
    EXPECT_EQ(QRCodeDataTransfer::GetQRCodeDataToSend(most, 998).substr(0, 15), "kwodtmmz7998999");
    // A thousandth piece has no count field that fits: no chunk at all,
    // rather than "1000" shifting every field behind it.
    const auto tooMany = QRCodeDataTransfer::CutIntoPieces(RandomLetters(999 * 200 + 1, 1));
    // CutIntoPieces has no limit of its own; the refusal comes when a chunk is built. Index 999
    // would fit its field, but the count of 1000 does not, so the last piece is refused like the
    // first.
    ASSERT_EQ(tooMany.size(), 1000u);
    EXPECT_EQ(QRCodeDataTransfer::GetQRCodeDataToSend(tooMany, 0), "");
    EXPECT_EQ(QRCodeDataTransfer::GetQRCodeDataToSend(tooMany, 999), "");
}

TEST(QRCodeDataTransferTest, ChunksInAnyOrderCompleteOnTheLastMissingPiece)
{
    // One letter for each piece, so a piece put in the wrong slot shows. Nothing is decoded here,
    // so the pieces need not be gzip data.
    const std::vector<std::string> pieces{
        std::string(200, 'A'), std::string(200, 'B'), std::string(200, 'C')};
    const auto chunk = [&](size_t i) { return QRCodeDataTransfer::GetQRCodeDataToSend(pieces, i); };
    Slots slots;
    int counter = 0;
    // The first chunk to arrive is the last piece; its count field alone sizes the collection to
    // three. The counter then runs 1, 2, stays at 2 for the repeat and reaches 3 with the missing
    // piece.
    EXPECT_FALSE(QRCodeDataTransfer::AddReceivedQRCodeData(chunk(2), slots, counter));
    ASSERT_TRUE(slots);
    EXPECT_EQ(slots->size(), 3u);
    EXPECT_FALSE(QRCodeDataTransfer::AddReceivedQRCodeData(chunk(0), slots, counter));
    EXPECT_FALSE(QRCodeDataTransfer::AddReceivedQRCodeData(chunk(2), slots, counter))
        << "a repeat is not counted";
    EXPECT_EQ(counter, 2);
    EXPECT_TRUE(QRCodeDataTransfer::AddReceivedQRCodeData(chunk(1), slots, counter));
    EXPECT_EQ(counter, 3);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*slots)[i], pieces[i]);
    }

    // The first copy of a piece wins over a later, different one.
    Slots first;
    int firstCounter = 0;
    Feed({Chunk("000", "002", "first"), Chunk("000", "002", "second")}, first, firstCounter);
    EXPECT_EQ((*first)[0], "first");
    EXPECT_EQ(firstCounter, 1);
}

TEST(QRCodeDataTransferTest, TextsThatAreNoChunkOfTheFormatChangeNothing)
{
    const std::string piece(200, 'Q');
    // Each text breaks one rule of the format. The second is one short of the 15 characters of the
    // head, and the device label shares only its first letters with the identifier.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"empty", ""},
        {"fewer than 15 characters", "kwodtmmz700100"},
        {"identifier only", "kwodtmmz7"},
        {"device label", "kwomz7A1B2C3D4E5F6Spielgeraet Nord        01700112233445566778899aabbccddeeff"},
        {"identifier in capitals", "KWODTMMZ7000003" + piece},
        {"index not a number", Chunk("0x1", "003", piece)},
        {"index with a sign", Chunk("-01", "003", piece)},
        {"index with a blank", Chunk(" 01", "003", piece)},
        {"count not a number", Chunk("000", "three", piece)},
        {"index 3 of 3", Chunk("003", "003", piece)},
        {"count 000", Chunk("000", "000", piece)},
        {"piece longer than 200", Chunk("000", "003", piece + "X")},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        // Each text is tried twice: on no collection, which it must not create, and on a started
        // one, which it must not alter, restart or count towards.
        Slots none;
        int noneCounter = 0;
        EXPECT_FALSE(QRCodeDataTransfer::AddReceivedQRCodeData(text, none, noneCounter));
        EXPECT_FALSE(none) << "no collection is sized by it";

        Slots started;
        int counter = 0;
        // Only slot 1 of three is filled. A text with index 000 and count 003 that got through
        // would therefore land in a free slot and show up in the comparison.
        Feed({Chunk("001", "003", piece)}, started, counter);
        const Slots before = started;
        EXPECT_FALSE(QRCodeDataTransfer::AddReceivedQRCodeData(text, started, counter));
        EXPECT_EQ(started, before);
        EXPECT_EQ(counter, 1);
    }
}

TEST(QRCodeDataTransferTest, ShortPiecesAreTakenAsTheyCome)
{
    // A reader may drop the blanks that pad the last piece, and a chunk of
    // exactly 15 characters carries an empty piece; both are chunks.
    const auto pieces = QRCodeDataTransfer::GetPreparedSendData(RandomLetters(300, 5));
    ASSERT_EQ(pieces.size(), 2u);
    // Cuts the blanks off, as a reader that trims its text would. If the piece were full, find
    // would give npos and substr would keep it whole.
    const std::string last = pieces[1].substr(0, pieces[1].find(' '));
    Slots slots;
    int counter = 0;
    ASSERT_TRUE(Feed(
        {Chunk("001", "002", last), QRCodeDataTransfer::GetQRCodeDataToSend(pieces, 0)}, slots, counter));
    EXPECT_EQ(QRCodeDataTransfer::ReceivedQRCodeDataConverter(*slots), RandomLetters(300, 5));

    Slots empty;
    int emptyCounter = 0;
    // Index 000 of count 001 with nothing behind it completes the set at once. The slot then holds
    // an empty string, which is a received piece; a missing one is nullopt.
    EXPECT_TRUE(QRCodeDataTransfer::AddReceivedQRCodeData("kwodtmmz7000001", empty, emptyCounter));
    EXPECT_EQ((*empty)[0], "");
    EXPECT_EQ(QRCodeDataTransfer::ReceivedQRCodeDataConverter(*empty), "") << "nothing to decompress";
}

TEST(QRCodeDataTransferTest, AChunkOfAnotherCountStartsTheCollectionOver)
{
    // The receiver caught a display that then switched to a bigger
    // selection: waiting for slots 3 and 4 in a collection of 3 would never
    // end, so the new count starts a new collection.
    const std::string piece(200, 'Q');
    Slots slots;
    int counter = 0;
    // Two of three pieces are in, so the counter stands at 2. The chunk of count 005 drops both
    // and counts itself, which leaves 1.
    Feed({Chunk("000", "003", piece), Chunk("001", "003", piece)}, slots, counter);
    EXPECT_FALSE(QRCodeDataTransfer::AddReceivedQRCodeData(Chunk("004", "005", piece), slots, counter));
    ASSERT_EQ(slots->size(), 5u);
    EXPECT_EQ(counter, 1);
    EXPECT_TRUE((*slots)[4]);
    // The old piece 0 had the same text a new one would have, yet it is gone: pieces of different
    // counts are never mixed.
    EXPECT_FALSE((*slots)[0]);
    // Goes on with the same slots: pieces 0 to 3 join piece 4, and the fourth of them completes
    // the five.
    EXPECT_TRUE(Feed({Chunk("000", "005", piece), Chunk("001", "005", piece), Chunk("002", "005", piece),
                         Chunk("003", "005", piece)},
        slots, counter));
}

TEST(QRCodeDataTransferTest, ReassemblyFailsOnAnyDamage)
{
    const std::string text = "{\"mList\":[],\"mCs\":\"47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=\"}";
    const auto pieces = QRCodeDataTransfer::GetPreparedSendData(text);
    ASSERT_EQ(pieces.size(), 1u);
    // Packs any bytes without GetPreparedSendData, so that the checks made after decompression can
    // be reached with bytes that are not UTF-8 or with too many of them.
    const auto gzipOf = [](const std::string& bytes) {
        const auto gz
            = platform::GzipCompress(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        return QRCodeDataTransfer::CutIntoPieces(platform::Base64Encode(*gz));
    };
    const auto slotsOf = [](const std::vector<std::string>& list) {
        ReceivedQRCodeData slots;
        for (const auto& piece : list) {
            slots.emplace_back(piece);
        }
        return slots;
    };
    // The undamaged pieces have to convert first; otherwise the empty results below would prove
    // nothing about the damage.
    EXPECT_EQ(QRCodeDataTransfer::ReceivedQRCodeDataConverter(slotsOf(pieces)), text);

    std::string flipped = pieces[0];
    // Character 40 belongs to byte 30 of the gzip member, behind its ten bytes of fixed header.
    // The new character always differs and is still Base64, so decoding works and the error has to
    // be found later.
    flipped[40] = flipped[40] == 'A' ? 'B' : 'A';
    std::string cut = pieces[0];
    // Ending the text before the first "=" takes the padding and the blanks away and leaves a last
    // group of fewer than four characters. Without any padding the first 100 characters are kept.
    cut.resize(cut.find('=') == std::string::npos ? 100 : cut.find('='));
    const auto twoPieces = QRCodeDataTransfer::GetPreparedSendData(RandomLetters(300, 9));

    struct Case {
        const char* what;
        ReceivedQRCodeData slots;
    };
    // Damage of each kind gives the same empty text, never a partial one. The oversized case is a
    // single repeated digit, which gzip shrinks to a few kilobytes, so its real size appears only
    // while decompressing.
    const Case cases[] = {
        {"a character of the gzip data changed", slotsOf({flipped})},
        {"the data cut short", slotsOf({cut})},
        {"not Base64", slotsOf({std::string(200, '!')})},
        {"a missing piece", ReceivedQRCodeData{twoPieces[0], std::nullopt}},
        {"the pieces swapped", slotsOf({twoPieces[1], twoPieces[0]})},
        {"text that is not UTF-8", slotsOf(gzipOf("{\"mDn\":\"\xff\xfe\"}"))},
        {"more than 8 MiB of text",
            slotsOf(gzipOf(std::string(QRCodeDataTransfer::mcMaxTextBytes + 1, '0')))},
        {"no slots", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QRCodeDataTransfer::ReceivedQRCodeDataConverter(c.slots), "");
    }
    // One byte fewer than in the refused case above, so the limit is inclusive.
    EXPECT_EQ(QRCodeDataTransfer::ReceivedQRCodeDataConverter(
                  slotsOf(gzipOf(std::string(QRCodeDataTransfer::mcMaxTextBytes, '0')))),
        std::string(QRCodeDataTransfer::mcMaxTextBytes, '0'))
        << "the bound itself still reads";
}

} // namespace
} // namespace kwo
