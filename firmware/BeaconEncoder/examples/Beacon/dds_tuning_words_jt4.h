/* DDS tuning words by corvane: Direct Freq Gen   JT4A   Ref 125.0MHz */
#ifndef DDS_TUNING_WORDS_H
#define DDS_TUNING_WORDS_H

#include <stdint.h>

/* Where the words are kept: define it as PROGMEM on an AVR. */
#ifndef DDS_STORAGE
#define DDS_STORAGE
#endif

static const uint32_t dds_tuning_words[8] DDS_STORAGE = {
    0x39CCB702u, /* Tone 0  28.2224939MHz */
    0x39CCB799u, /* Tone 1  28.2224983MHz */
    0x39CCB82Fu, /* Tone 2  28.2225026MHz */
    0x39CCB8C5u, /* Tone 3  28.2225070MHz */
    0x39CCB7D4u, /* Tone 4  28.2225000MHz */
    0x39CC430Fu, /* Tone 5  28.2216300MHz */
    0x39CC78BFu, /* Tone 6  28.2220300MHz */
    0x39CC9397u, /* Tone 7  28.2222300MHz */
};

/* Resolution  0.015Hz */
/* SSB Carrier, Tuning Point 28.22123 MHz */

#endif /* DDS_TUNING_WORDS_H */
