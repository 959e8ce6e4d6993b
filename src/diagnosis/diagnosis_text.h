#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "diagnosis/diagnosis.h"

// The diagnosis of a burn in the field's words, a line a class.
namespace rompack::inspect {

// Each class that `diagnosis` found, one line each after "PATH: ", the
// read-back's path: where the image stands in it ("holds the image at
// 0x40000"), a chip too small ("ends at 0x20000: ..."), "nothing was
// programmed: every byte reads 0xFF", "address line A17 reads 0: the upper
// half repeats the lower", "address lines A3 and A4 are swapped", "data line
// D3 reads 0 ...", "not programmed ...: 0x00200 to 0x0027F, read 0xFF; 128
// bytes, in ALPHA.COM", "not blank before it was programmed ...", and how
// many bytes differ both ways, which no class explains. "" when it says
// nothing.
std::string diagnosis_text(std::string_view path, const Diagnosis& diagnosis);

}  // namespace rompack::inspect
