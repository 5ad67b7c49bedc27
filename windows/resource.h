// The resources' numbers, shared by kelvaro.rc and the code.
#pragma once

#define IDI_MAINICON 1
