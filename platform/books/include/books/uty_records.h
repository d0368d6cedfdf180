// Records that the utility library exchanges with the accounting product beyond the statement
// and asset records: companies, user and ledger environments, menus, display parameters,
// depreciation options, journal sources, saved auxiliary data, descriptions and search cards.
// Their layouts are the product's wire formats: packed, little-endian, every byte not named zero.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

#pragma pack(push, 1)

// One company: the group its data sets share and its two company codes.
struct StKAISHAINFO {
    std::int32_t groupId;  // +0: equal to StDATAINFO::groupId of the company's data sets
    char name[257];        // +4
    BYTE reserved261[7];
    std::int16_t code1;  // +268
    std::int16_t code2;  // +270
};
static_assert(sizeof(StKAISHAINFO) == 272);
static_assert(offsetof(StKAISHAINFO, code1) == 268);
static_assert(offsetof(StKAISHAINFO, code2) == 270);

// A user's environment.
struct StRYKINFO {
    BYTE reserved0[21];
    char text[63];       // +21: NUL-terminated
    std::int32_t value;  // +84
    BYTE reserved88[325];
};
static_assert(sizeof(StRYKINFO) == 413);
static_assert(offsetof(StRYKINFO, text) == 21);
static_assert(offsetof(StRYKINFO, value) == 84);

// A user's ledger environment and ledger selection: opaque to everyone but the product's screens.
struct StCHOBOENVINFO {
    BYTE bytes[96];
};
static_assert(sizeof(StCHOBOENVINFO) == 96);
struct StCHOBOSELECTINFO {
    BYTE bytes[52];
};
static_assert(sizeof(StCHOBOSELECTINFO) == 52);

// One menu entry: the rights number and the filter number that guard it.
struct StMNKINFO {
    std::int32_t menuNo;
    std::int32_t item;
    BYTE reserved8[16];
    std::int32_t rightsNo;  // +24
    BYTE reserved28[200];
    std::int32_t filterNo;  // +228
};
static_assert(sizeof(StMNKINFO) == 232);
static_assert(offsetof(StMNKINFO, rightsNo) == 24);
static_assert(offsetof(StMNKINFO, filterNo) == 228);

// The display parameters of the current user, copied whole.
struct StLOOKPARAMS {
    BYTE bytes[224];
};
static_assert(sizeof(StLOOKPARAMS) == 224);

// Depreciation options of a data set.
struct StSHISANOPTINFO {
    BYTE reserved0[16];
    BYTE option16;  // +16
    BYTE reserved17[15];
};
static_assert(sizeof(StSHISANOPTINFO) == 32);
static_assert(offsetof(StSHISANOPTINFO, option16) == 16);

// One journal source (the screen or program a journal line came from).
struct StSHIWAKEMOTOINFO {
    std::int32_t code;
    char name[61];  // +4
    BYTE reserved65[383];
};
static_assert(sizeof(StSHIWAKEMOTOINFO) == 448);

// The saved auxiliary data of a data set, opaque here.
struct StSHJTINFO {
    BYTE bytes[28];
};
static_assert(sizeof(StSHJTINFO) == 28);

// One description of the description master.
struct StTEKIYOINFO {
    BYTE descriptionId[16];
    std::int32_t code;  // +16
    char name[61];      // +20
    BYTE reserved81[129];
};
static_assert(sizeof(StTEKIYOINFO) == 210);
static_assert(offsetof(StTEKIYOINFO, code) == 16);

// One auxiliary description.
struct StHOJTEKIYOINFO {
    std::int32_t code;
    char name[61];  // +4
    BYTE reserved65[3];
};
static_assert(sizeof(StHOJTEKIYOINFO) == 68);

// A search screen: the screen number in the first byte.
struct StKENSAKUGAMENSINFO {
    BYTE screenNo;
    BYTE reserved1[7];
};
static_assert(sizeof(StKENSAKUGAMENSINFO) == 8);
struct StKENSAKUGAMENMINFO {
    BYTE screenNo;
    BYTE reserved1[7];
};
static_assert(sizeof(StKENSAKUGAMENMINFO) == 8);

// A search card. The card number is given by the card set when the card is added.
struct StKENSAKUCARDSINFO {
    std::int32_t cardNo;
    char name[61];  // +4
    BYTE conditions[571];
    std::int16_t extra;  // +636
};
static_assert(sizeof(StKENSAKUCARDSINFO) == 638);
static_assert(offsetof(StKENSAKUCARDSINFO, extra) == 636);
struct StKENSAKUCARDMINFO {
    std::int32_t cardNo;
    char name[61];  // +4
    BYTE conditions[551];
    BYTE extra;  // +616
};
static_assert(sizeof(StKENSAKUCARDMINFO) == 617);
static_assert(offsetof(StKENSAKUCARDMINFO, extra) == 616);

// A screen number and a user ID that may use a card.
struct StCARDSCRINFO {
    std::int32_t screenNo;
};
static_assert(sizeof(StCARDSCRINFO) == 4);
struct StCARDUSERINFO {
    char userId[65];
};
static_assert(sizeof(StCARDUSERINFO) == 65);

#pragma pack(pop)
