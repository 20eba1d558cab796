// Fuzz target of the picture masks that edits and the grid's cell editor check every
// keystroke against: the bytes are the mask (up to a backslash, as FuzzedDataProvider reads a
// string) and then the typed text; the last byte chooses whether literals are filled in.
//
// Promises checked: any mask and text are checked without a crash, in time bounded by their
// lengths (the run's per-input time limit catches a check that is not); a bad mask answers
// prSyntax to every text and is never valid; Picture answers only its four outward results;
// a text Picture answers complete for is, as stored, valid and complete again unchanged
// (mask and text of whole UTF-8 characters).

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "gkshared/PictureValidator.h"
#include "platform/rtl/SysUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider provider(data, size);
    const bool fill = provider.ConsumeBool();
    const std::string picture = provider.ConsumeRandomLengthString(256);
    const std::string text = provider.ConsumeRemainingBytesAsString();

    gkshared::TgkPictureValidator validator(picture, fill);
    std::string stored = text;
    const gkshared::TPicResult r = validator.Picture(stored, fill);
    if (validator.Status() != 0) {
        fuzz::Check(r == gkshared::prSyntax, "a bad mask answers prSyntax");
        fuzz::Check(picture.empty() || !validator.IsValid(text), "nothing fits a bad mask");
        return 0;
    }
    fuzz::Check(r == gkshared::prComplete || r == gkshared::prIncomplete || r == gkshared::prEmpty || r == gkshared::prError,
                "Picture answers complete, incomplete, empty or error");
    fuzz::Check((r == gkshared::prEmpty) == text.empty(), "only the empty text is empty");
    // Characters are UTF-8 sequences: pieces of broken ones, split apart in the mask, may
    // join into one character of the stored text, which is then another text.
    if (r != gkshared::prComplete || !rtl::IsValidUtf8(picture) || !rtl::IsValidUtf8(text)) return 0;
    fuzz::Check(validator.IsValid(stored), "a text answered complete is valid as stored");
    std::string again = stored;
    fuzz::Check(validator.Picture(again, false) == gkshared::prComplete, "a text answered complete is complete again");
    fuzz::Check(again == stored, "a complete text is stored unchanged");
    return 0;
}
