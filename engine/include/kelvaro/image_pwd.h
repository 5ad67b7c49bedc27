// The image password: the password two keywords stand for, the same on every
// run, build and machine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kelvaro/composer.h"
#include "kelvaro/pwd_random.h"
#include "kelvaro/settings.h"

namespace kelvaro {

// The weighted byte sum of Keyword1: the sum of i * b_i over its bytes, with
// positions counted from 1 and each byte taken as signed 8-bit, wrapped to
// signed 32 bits.
std::int32_t KeyDigest(std::string_view keyword1);

struct KeyNumber {
    std::uint32_t seed;  // the number's 32-bit pattern; 0 when unreadable
    std::string text;    // what the Keyword2 field is to show: "0" when unreadable
};

KeyNumber ReadKeyNumber(std::string_view keyword2);

struct ImagePwdResult {
    std::string password;
    std::string keyword2Text;  // the Keyword2 field's text after the action
    std::string lengthText;    // the normalised length for the length field
    bool digits;               // the digits switch after building the pool
};

// Keyword1 arrives as the field's code page 932 bytes. Seeds the generator
// from Keyword2, composes with the rule scaled by KeyDigest squared and sets
// the reseed mark; the earlier state of the generator plays no part.
ImagePwdResult MakeImagePwd(PwdEngine& engine, const PwdSettings& settings, std::string_view keyword1,
                            std::string_view keyword2);

}  // namespace kelvaro
