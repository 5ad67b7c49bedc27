#include "image_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "field_input.h"
#include "kelvaro/image_pwd.h"
#include "kelvaro/pwd_random.h"
#include "keyword_input.h"
#include "secret.h"
#include "write_all.h"

namespace kelvaro::cli {
namespace {

// A line on standard error: what the window would show, or why nothing is made.
void Note(const std::string& message) { std::fprintf(stderr, "kelvaro-cli: %s\n", message.c_str()); }

// Says why no password is made; the command's status then.
int Fail(const std::string& message) {
    Note(message);
    return 1;
}

}  // namespace

int RunImage(const Arguments& arguments) {
#ifdef _WIN32
    FieldInput input(arguments.inputEncoding);
#else
    FieldInput input;
#endif
    std::string error;

    // The length is checked before the keywords are asked for.
    const std::optional<std::string> lengthBytes = input.ToFieldBytes(arguments.lengthText, kLength, error);
    if (!lengthBytes)
        return Fail(error);

    Keywords keywords;
    if (ReadKeywords(keywords, input, error) != ReadStatus::kRead)
        return Fail(error);
    SecretString keyword1Bytes;
    SecretString keyword2Bytes;
    const bool converted = KeywordsToFieldBytes(input, keywords.keyword1.view(), keywords.keyword2.view(),
                                                keyword1Bytes, keyword2Bytes, error);
    keywords.keyword1.Wipe();
    keywords.keyword2.Wipe();
    if (!converted)
        return Fail(error);

    PwdEngine engine;  // the image password uses no earlier state of it
    const PwdSettings settings{arguments.upper, arguments.lower, arguments.digits, *lengthBytes};
    ImagePwdResult result = MakeImagePwd(engine, settings, keyword1Bytes.view(), keyword2Bytes.view());
    SecretString password(result.password);
    SecretString keyword2Shown(result.keyword2Text);

    // What the window would write back into its fields, in its order. None
    // of these repeats a keyword.
    if (result.digits && !arguments.digits)
        Note("no character class was chosen, so the digits are taken");
    if (keyword2Shown.view() != keyword2Bytes.view())
        Note("Keyword2 is no number and counts as 0 (the window shows \"0\")");
    if (result.lengthText != *lengthBytes)
        Note("the length is " + result.lengthText + " (the window shows \"" + result.lengthText + "\")");
    // The password stays what the window makes; the user is told it is weak.
    if (const std::string warning = WeakPasswordWarning(password.view()); !warning.empty())
        Note(warning);

    // Growing the password's own string would leave a copy in freed memory.
    SecretLine line;
    for (char c : password.view())
        line.Append(c);
    line.Append('\n');
    if (!WriteAll(STDOUT_FILENO, line.view()))
        return Fail(std::string("cannot write the password to standard output: ") + std::strerror(errno));
    return 0;
}

}  // namespace kelvaro::cli
