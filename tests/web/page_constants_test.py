"""The page's constants as the build wrote them (contract.json,
sign_timings.json, web/tools/page_constants_json.cpp) are every constant
their header declares, in its order, with its value: the headers as the
compiler sees them, preprocessed, so that a constant declared beside the
header's list, which the tool would not see, fails here.

  page_constants_test.py CXX HEADER JSON [HEADER JSON]...
"""
import json
import re
import subprocess
import sys
import unittest

CXX = sys.argv[1]
PAIRS = list(zip(sys.argv[2::2], sys.argv[3::2]))
DECLARED = re.compile(r"\bconstexpr\b[^;=]*?\b(\w+)\s*=\s*([^;]*);")


def declared(header):
    """(name, value text) of every constexpr the header declares, in order."""
    expanded = subprocess.run([CXX, "-std=c++20", "-E", "-P", "-w", "-x", "c++", header], check=True,
                              capture_output=True, text=True).stdout
    found = [(name, value.strip()) for name, value in DECLARED.findall(expanded)]
    # Every constexpr is one of those read: none in a form the pattern misses.
    if len(found) != len(re.findall(r"\bconstexpr\b", expanded)):
        raise AssertionError(f"{header}: a constexpr not of the form `constexpr int kName = value;`")
    return found


class PageConstants(unittest.TestCase):
    def test_json_has_every_constant_of_its_header(self):
        self.assertTrue(PAIRS)
        for header, path in PAIRS:
            with self.subTest(header=header):
                with open(path, encoding="utf-8") as written:
                    table = json.load(written)
                constants = declared(header)
                self.assertTrue(constants, f"{header} declares no constant")
                self.assertEqual([name for name, _ in constants], list(table))
                for name, value in constants:
                    if re.fullmatch(r"-?\d+", value):
                        self.assertEqual(table[name], int(value), name)
                    self.assertIsInstance(table[name], int, name)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
