/*
 * Builds the text of a refusal tip and of an error box. RefusalTipText turns a bit set of reasons
 * into one line per reason, taking each template from RefusalTexts and filling its placeholder
 * through ReplaceFirst. No state is kept between calls.
 */
#include "kelvaro/front_texts.h"

namespace kelvaro::front {
namespace {

void ReplaceFirst(std::u16string& text, std::u16string_view with) {
    if (const auto at = text.find(u"%1"); at != std::u16string::npos)
        text.replace(at, 2, with);
}

std::u16string Number(std::size_t n) {
    const std::string digits = std::to_string(n);
    // Decimal digits are ASCII, so widening each char gives the right UTF-16 unit.
    return {digits.begin(), digits.end()};
}

}  // namespace

std::u16string_view RefusalTexts::Of(Refusal why) const {
    switch (why) {
        case Refusal::kNoCode:
            return noCode;
        case Refusal::kTooLong:
            return tooLong;
        case Refusal::kLineBreak:
            return lineBreak;
        case Refusal::kNul:
            return nul;
        case Refusal::kNone:
            break;
    }
    return {};
}

std::u16string RefusalTipText(const RefusalTexts& texts, unsigned reasons, std::span<const std::u16string_view> noCode,
                              bool some, std::size_t maxBytes) {
    std::u16string tip;
    for (const Refusal why : {Refusal::kNoCode, Refusal::kTooLong, Refusal::kLineBreak, Refusal::kNul}) {
        // Bit n stands for the enumerator of value n: a reason of value 2 is tested with 4.
        if ((reasons & (1u << static_cast<unsigned>(why))) == 0)
            continue;
        std::u16string line;
        if (why == Refusal::kNoCode && some && !noCode.empty()) {
            std::u16string named;
            for (const std::u16string_view character : noCode) {
                if (!named.empty())
                    named += u' ';
                named += character;
            }
            line = texts.noCodeNamed;
            ReplaceFirst(line, named);
        } else {
            line = texts.Of(why);
            // A text without %1 stays as it is.
            ReplaceFirst(line, Number(maxBytes));
        }
        if (!tip.empty())
            tip += u'\n';
        tip += line;
    }
    return tip;
}

std::string ErrorBoxText(std::string_view message) {
    std::string text(message);
    // Compared as unsigned, so that a UTF-8 byte from 0x80 up gains a period as a letter does; a
    // closing '.', '!' or ')' gains none.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

}  // namespace kelvaro::front
