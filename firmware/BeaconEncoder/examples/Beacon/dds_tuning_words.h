/* DDS tuning words by corvane: Direct Freq Gen   JT4PI4   Ref 125.0MHz */
#ifndef DDS_TUNING_WORDS_H
#define DDS_TUNING_WORDS_H

#include <stdint.h>

/* Where the words are kept: define it as PROGMEM on an AVR. */
#ifndef DDS_STORAGE
#define DDS_STORAGE
#endif

static const uint32_t dds_tuning_words[8] DDS_STORAGE = {
    0x39CCA829u, /* Tone 0  28.2223833MHz */
    0x39CCC79Eu, /* Tone 1  28.2226176MHz */
    0x39CCE713u, /* Tone 2  28.2228520MHz */
    0x39CD0689u, /* Tone 3  28.2230864MHz */
    0x39CCB7D4u, /* Tone 4  28.2225000MHz */
    0x39CC430Fu, /* Tone 5  28.2216300MHz */
    0x39CC78BFu, /* Tone 6  28.2220300MHz */
    0x39CC9397u, /* Tone 7  28.2222300MHz */
};

/* Resolution  0.015Hz */
/* SSB Carrier, Tuning Point 28.22123 MHz */

#endif /* DDS_TUNING_WORDS_H */
