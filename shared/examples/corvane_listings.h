// SPDX-License-Identifier: GPL-3.0-or-later
// The two listings that a user gets from corvane's initial form, with the
// reference at 250 MHz and at 300 MHz, exactly as Text1 holds them: the
// worked examples that corvane's tests and the package check share.
#ifndef SHARED_EXAMPLES_CORVANE_LISTINGS_H_
#define SHARED_EXAMPLES_CORVANE_LISTINGS_H_

namespace corvane {

constexpr char kDefaultListing[] =
    "FreqData                                ;Direct Freq Gen   JT4D   Ref "
    "250.0MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 0  2320.0999414MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 1  2320.0999808MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 2  2320.1000201MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 3  2320.1000595MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 4  2320.1000000MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 5  2320.0991300MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 6  2320.0995300MHz\r\n"
    "    de  0x00, 0x00, 0x00, 0x00    ;  Tone 7  2320.0997300MHz\r\n"
    "\r\n"
    "Resolution  0.698Hz";

constexpr char kFref300Listing[] =
    "FreqData                                ;Direct Freq Gen   JT4D   Ref "
    "300.0MHz\r\n"
    "    de  0x52, 0x7E, 0x10, 0xB4    ;  Tone 0  2320.0999414MHz\r\n"
    "    de  0x52, 0x7E, 0x10, 0xCB    ;  Tone 1  2320.0999808MHz\r\n"
    "    de  0x52, 0x7E, 0x10, 0xE3    ;  Tone 2  2320.1000201MHz\r\n"
    "    de  0x52, 0x7E, 0x10, 0xFA    ;  Tone 3  2320.1000595MHz\r\n"
    "    de  0x52, 0x7E, 0x10, 0xD7    ;  Tone 4  2320.1000000MHz\r\n"
    "    de  0x52, 0x7E, 0x0E, 0xD0    ;  Tone 5  2320.0991300MHz\r\n"
    "    de  0x52, 0x7E, 0x0F, 0xBE    ;  Tone 6  2320.0995300MHz\r\n"
    "    de  0x52, 0x7E, 0x10, 0x36    ;  Tone 7  2320.0997300MHz\r\n"
    "\r\n"
    "Resolution  0.838Hz";

}  // namespace corvane

#endif  // SHARED_EXAMPLES_CORVANE_LISTINGS_H_
