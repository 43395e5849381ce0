// The application identifier table of GS1 element strings and the code lists its checks use.
#include "GS1Table.h"

#include <algorithm>
#include <array>

namespace zimbrel {

namespace {

// Check names after a part's slashes:
//   mod10        the last digit is the GS1 modulo 10 check digit of the digits before it
//   zero         the first digit is 0
//   date0        YYMMDD, day 00 allowed (a month without its day)
//   date         YYMMDD;  yyyymmdd  YYYYMMDD;  hourmin  HHMM;  datehour  YYMMDDHH
//   minsec       MM or MMSS;  yyyymmddhhmm  YYYYMMDDHHMM
//   country      an ISO 3166 numeric code;  country999  the same or 999
//   countries    one or more ISO 3166 numeric codes one after the other
//   alpha2       an ISO 3166 two-letter code;  currency  an ISO 4217 numeric code
//   iban         an IBAN with its check digits;  pair  the two check characters of CSET 32
//   key          starts with a numeric GS1 Company Prefix
//   yesno        0 or 1;  winding  0, 1 or 9;  sex  0, 1, 2 or 9
//   pieces       NNMM: piece NN of MM, neither 00, NN not above MM
//   posslash     N/M: position N of M, neither 0, N not above M
//   pcenc        "%" only as the start of two hexadecimal digits
//   latlong      latitude 0 to 1800000000 and longitude 0 to 3600000000, ten digits each
//   hyphen       "-"
//   nozero       no leading 0 unless it is the only digit
//   media        an AIDC media type: 01 to 10 or 80 to 99
//   importer     an importer index: a digit, a letter, "-" or "_"
constexpr TGS1AIRow Rows[] = {
    {"00", 0, "N18/mod10", "", ""},  // SSCC
    {"01", 0, "N14/mod10", "", "02 03 255 37 8006"},  // GTIN
    {"02", 0, "N14/mod10", "37", "01 03 255 8026"},  // GTIN of contained trade items
    {"03", 0, "N14/mod10", "", "01 02 37"},  // GTIN of a made-to-order trade item
    {"10", 0, "X..20", "01 02 03 8006 8026", ""},  // batch or lot
    {"11", 0, "N6/date0", "01 02 03 8006 8026", ""},  // production date
    {"12", 0, "N6/date0", "8020", ""},  // due date
    {"13", 0, "N6/date0", "01 02 03 8006 8026", ""},  // packaging date
    {"15", 0, "N6/date0", "01 02 03 8006 8026", ""},  // best before
    {"16", 0, "N6/date0", "01 02 03 8006 8026", ""},  // sell by
    {"17", 0, "N6/date0", "01 02 03 255 8006 8026", ""},  // expiry
    {"20", 0, "N2", "01 02 8006 8026", ""},  // variant
    {"21", 0, "X..20", "01 03 8006", "235"},  // serial number
    {"22", 0, "X..20", "01", ""},  // consumer product variant
    {"235", 0, "X..28", "01", "21"},  // third-party serial number
    {"240", 0, "X..30", "01 02 8006 8026", ""},  // additional product identification
    {"241", 0, "X..30", "01 02 8006 8026", ""},  // customer part number
    {"242", 0, "N..6", "01 02 8006 8026", ""},  // made-to-order variation
    {"243", 0, "X..20", "01", ""},  // packaging component number
    {"250", 0, "X..30", "01 8006; 21", ""},  // secondary serial number
    {"251", 0, "X..30", "01 8006", ""},  // reference to source entity
    {"253", 0, "N13/mod10 ?X..17", "", ""},  // GDTI
    {"254", 0, "X..20", "414", ""},  // GLN extension component
    {"255", 0, "N13/mod10 ?N..12", "", "01 02 415 8006 8020 8026"},  // GCN
    {"30", 0, "N..8", "01 02", ""},  // variable count
    {"310", '5', "N6", "01 02", "310n"},  // net weight, kg
    {"311", '5', "N6", "01 02", "311n"},  // length, m
    {"312", '5', "N6", "01 02", "312n"},  // width, m
    {"313", '5', "N6", "01 02", "313n"},  // depth, m
    {"314", '5', "N6", "01 02", "314n"},  // area, m2
    {"315", '5', "N6", "01 02", "315n"},  // net volume, l
    {"316", '5', "N6", "01 02", "316n"},  // net volume, m3
    {"320", '5', "N6", "01 02", "320n"},  // net weight, lb
    {"321", '5', "N6", "01 02", "321n"},  // length, in
    {"322", '5', "N6", "01 02", "322n"},  // length, ft
    {"323", '5', "N6", "01 02", "323n"},  // length, yd
    {"324", '5', "N6", "01 02", "324n"},  // width, in
    {"325", '5', "N6", "01 02", "325n"},  // width, ft
    {"326", '5', "N6", "01 02", "326n"},  // width, yd
    {"327", '5', "N6", "01 02", "327n"},  // depth, in
    {"328", '5', "N6", "01 02", "328n"},  // depth, ft
    {"329", '5', "N6", "01 02", "329n"},  // depth, yd
    {"330", '5', "N6", "00 01", "330n"},  // logistic weight, kg
    {"331", '5', "N6", "00 01", "331n"},  // logistic length, m
    {"332", '5', "N6", "00 01", "332n"},  // logistic width, m
    {"333", '5', "N6", "00 01", "333n"},  // logistic depth, m
    {"334", '5', "N6", "00 01", "334n"},  // logistic area, m2
    {"335", '5', "N6", "00 01", "335n"},  // logistic volume, l
    {"336", '5', "N6", "00 01", "336n"},  // logistic volume, m3
    {"337", '5', "N6", "01", "337n"},  // kg per m2
    {"340", '5', "N6", "00 01", "340n"},  // logistic weight, lb
    {"341", '5', "N6", "00 01", "341n"},  // logistic length, in
    {"342", '5', "N6", "00 01", "342n"},  // logistic length, ft
    {"343", '5', "N6", "00 01", "343n"},  // logistic length, yd
    {"344", '5', "N6", "00 01", "344n"},  // logistic width, in
    {"345", '5', "N6", "00 01", "345n"},  // logistic width, ft
    {"346", '5', "N6", "00 01", "346n"},  // logistic width, yd
    {"347", '5', "N6", "00 01", "347n"},  // logistic depth, in
    {"348", '5', "N6", "00 01", "348n"},  // logistic depth, ft
    {"349", '5', "N6", "00 01", "349n"},  // logistic depth, yd
    {"350", '5', "N6", "01 02", "350n"},  // area, in2
    {"351", '5', "N6", "01 02", "351n"},  // area, ft2
    {"352", '5', "N6", "01 02", "352n"},  // area, yd2
    {"353", '5', "N6", "00 01", "353n"},  // logistic area, in2
    {"354", '5', "N6", "00 01", "354n"},  // logistic area, ft2
    {"355", '5', "N6", "00 01", "355n"},  // logistic area, yd2
    {"356", '5', "N6", "01 02", "356n"},  // net weight, troy oz
    {"357", '5', "N6", "01 02", "357n"},  // net volume, oz
    {"360", '5', "N6", "01 02", "360n"},  // net volume, qt
    {"361", '5', "N6", "01 02", "361n"},  // net volume, gal
    {"362", '5', "N6", "00 01", "362n"},  // logistic volume, qt
    {"363", '5', "N6", "00 01", "363n"},  // logistic volume, gal
    {"364", '5', "N6", "01 02", "364n"},  // net volume, in3
    {"365", '5', "N6", "01 02", "365n"},  // net volume, ft3
    {"366", '5', "N6", "01 02", "366n"},  // net volume, yd3
    {"367", '5', "N6", "00 01", "367n"},  // logistic volume, in3
    {"368", '5', "N6", "00 01", "368n"},  // logistic volume, ft3
    {"369", '5', "N6", "00 01", "369n"},  // logistic volume, yd3
    {"37", 0, "N..8", "00; 02 8026", "01 03 8006"},  // count of trade items
    {"390", '9', "N..15", "255 8020", "390n 391n 394n 8111"},  // amount payable, local currency
    {"391", '9', "N3/currency N..15", "8020", "390n 391n"},  // amount payable with ISO currency code
    {"392", '9', "N..15", "01; 30 31nn 32nn 35nn 36nn", "392n 393n 395n"},  // amount payable for a variable measure item
    {"393", '9', "N3/currency N..15", "30 31nn 32nn 35nn 36nn", "392n 393n 395n"},  // amount payable for a variable measure item with ISO currency code
    {"394", '3', "N4", "255", "390n 394n 8111"},  // percentage discount of a coupon
    {"395", '5', "N6", "30 31nn 32nn 35nn 36nn", "392n 393n 395n 8005"},  // amount payable per unit of measure
    {"400", 0, "X..30", "", ""},  // customer's purchase order number
    {"401", 0, "X..30/key", "", ""},  // GINC
    {"402", 0, "N17/mod10", "", ""},  // GSIN
    {"403", 0, "X..30", "00", ""},  // routing code
    {"410", 0, "N13/mod10", "", ""},  // ship to GLN
    {"411", 0, "N13/mod10", "", ""},  // bill to GLN
    {"412", 0, "N13/mod10", "", ""},  // purchased from GLN
    {"413", 0, "N13/mod10", "", ""},  // ship for GLN
    {"414", 0, "N13/mod10", "", ""},  // physical location GLN
    {"415", 0, "N13/mod10", "8020", "255"},  // invoicing party GLN
    {"416", 0, "N13/mod10", "", ""},  // production or service location GLN
    {"417", 0, "N13/mod10", "", ""},  // party GLN
    {"420", 0, "X..20", "", "421"},  // ship to postal code
    {"421", 0, "N3/country X..9", "", "420 4307"},  // ship to postal code with country
    {"422", 0, "N3/country", "01 02 8006 8026", "426"},  // country of origin
    {"423", 0, "N3/country ?N..12/countries", "01 02", "426"},  // countries of initial processing
    {"424", 0, "N3/country", "01 02", "426"},  // country of processing
    {"425", 0, "N3/country ?N..12/countries", "01 02", "426"},  // countries of disassembly
    {"426", 0, "N3/country", "01 02", "422 423 424 425"},  // country of full process chain
    {"427", 0, "X..3", "01 02; 422", ""},  // country subdivision of origin
    {"4300", 0, "X..35/pcenc", "00", ""},  // ship to company name
    {"4301", 0, "X..35/pcenc", "00", ""},  // ship to contact
    {"4302", 0, "X..70/pcenc", "00", ""},  // ship to address line 1
    {"4303", 0, "X..70/pcenc", "4302", ""},  // ship to address line 2
    {"4304", 0, "X..70/pcenc", "00", ""},  // ship to suburb
    {"4305", 0, "X..70/pcenc", "00", ""},  // ship to locality
    {"4306", 0, "X..70/pcenc", "00", ""},  // ship to region
    {"4307", 0, "X2/alpha2", "00", "421"},  // ship to country code
    {"4308", 0, "X..30", "00", ""},  // ship to telephone number
    {"4309", 0, "N20/latlong", "00", ""},  // ship to geolocation
    {"4310", 0, "X..35/pcenc", "00", ""},  // return to company name
    {"4311", 0, "X..35/pcenc", "00", ""},  // return to contact
    {"4312", 0, "X..70/pcenc", "00", ""},  // return to address line 1
    {"4313", 0, "X..70/pcenc", "4312", ""},  // return to address line 2
    {"4314", 0, "X..70/pcenc", "00", ""},  // return to suburb
    {"4315", 0, "X..70/pcenc", "00", ""},  // return to locality
    {"4316", 0, "X..70/pcenc", "00", ""},  // return to region
    {"4317", 0, "X2/alpha2", "00", ""},  // return to country code
    {"4318", 0, "X..20", "00", ""},  // return to postal code
    {"4319", 0, "X..30", "00", ""},  // return to telephone number
    {"4320", 0, "X..35/pcenc", "00", ""},  // service code description
    {"4321", 0, "N1/yesno", "00", ""},  // dangerous goods flag
    {"4322", 0, "N1/yesno", "00", ""},  // authority to leave
    {"4323", 0, "N1/yesno", "00", ""},  // signature required
    {"4324", 0, "N6/date0 N4/hourmin", "00", ""},  // not before delivery date and time
    {"4325", 0, "N6/date0 N4/hourmin", "00", ""},  // not after delivery date and time
    {"4326", 0, "N6/date", "00", ""},  // release date
    {"4330", 0, "N6 ?X1/hyphen", "00", "4331"},  // maximum temperature, Fahrenheit
    {"4331", 0, "N6 ?X1/hyphen", "00", "4330"},  // maximum temperature, Celsius
    {"4332", 0, "N6 ?X1/hyphen", "00", "4333"},  // minimum temperature, Fahrenheit
    {"4333", 0, "N6 ?X1/hyphen", "00", "4332"},  // minimum temperature, Celsius
    {"7001", 0, "N13", "01 02 8006 8026", ""},  // NATO stock number
    {"7002", 0, "X..30", "01 02", ""},  // meat carcasses and cuts classification
    {"7003", 0, "N6/date N4/hourmin", "01 02", ""},  // expiration date and time
    {"7004", 0, "N..4", "01+10", ""},  // active potency
    {"7005", 0, "X..12", "01 02", ""},  // catch area
    {"7006", 0, "N6/date", "01 02", ""},  // first freeze date
    {"7007", 0, "N6/date ?N6/date", "01 02", ""},  // harvest date
    {"7008", 0, "X..3", "01 02", ""},  // species for fishery purposes
    {"7009", 0, "X..10", "01 02", ""},  // fishing gear type
    {"7010", 0, "X..2", "01 02", ""},  // production method
    {"7011", 0, "N6/date ?N4/hourmin", "01 02", ""},  // test by date
    {"7020", 0, "X..20", "01 8006; 416", ""},  // refurbishment lot
    {"7021", 0, "X..20", "01 8006", ""},  // functional status
    {"7022", 0, "X..20", "7021", ""},  // revision status
    {"7023", 0, "X..30/key", "", ""},  // GIAI of an assembly
    {"703", '9', "N3/country999 X..27", "01 02", ""},  // number of processor with ISO country code
    {"7040", 0, "N1 X2 X1/importer", "", ""},  // GS1 UIC with extension 1 and importer index
    {"7041", 0, "X..4", "00", ""},  // freight unit type (UN/ECE recommendation 21 codes, not checked)
    {"710", 0, "X..20", "01", ""},  // national healthcare reimbursement number, Germany
    {"711", 0, "X..20", "01", ""},  // national healthcare reimbursement number, France
    {"712", 0, "X..20", "01", ""},  // national healthcare reimbursement number, Spain
    {"713", 0, "X..20", "01", ""},  // national healthcare reimbursement number, Brazil
    {"714", 0, "X..20", "01", ""},  // national healthcare reimbursement number, Portugal
    {"715", 0, "X..20", "01", ""},  // national healthcare reimbursement number, United States
    {"716", 0, "X..20", "01", ""},  // national healthcare reimbursement number, Italy
    {"717", 0, "X..20", "01", ""},  // national healthcare reimbursement number, European Union
    {"723", '9', "X2 X..28", "01 8004", ""},  // certification reference
    {"7240", 0, "X..20", "01 8006", ""},  // protocol ID
    {"7241", 0, "N2/media", "8017 8018", ""},  // AIDC media type
    {"7242", 0, "X..25", "8017 8018", ""},  // version control number
    {"7250", 0, "N8/yyyymmdd", "8018", "7251"},  // date of birth
    {"7251", 0, "N12/yyyymmddhhmm", "8018", "7250"},  // date and time of birth
    {"7252", 0, "N1/sex", "8018", ""},  // biological sex
    {"7253", 0, "X..40/pcenc", "8017 8018", "7256 7259"},  // family name of a person
    {"7254", 0, "X..40/pcenc", "8017 8018", "7256 7259"},  // given name of a person
    {"7255", 0, "X..10", "8017 8018", "7256 7259"},  // name suffix of a person
    {"7256", 0, "X..90/pcenc", "8017 8018", "7253 7254 7255 7259"},  // full name of a person
    {"7257", 0, "X..70/pcenc", "8018", ""},  // address of a person
    {"7258", 0, "X3/posslash", "8018+7259", ""},  // baby birth sequence indicator
    {"7259", 0, "X..40/pcenc", "8018", "7253 7254 7255 7256"},  // baby of family name
    {"8001", 0, "N12 N1/winding N1", "01", ""},  // roll products
    {"8002", 0, "X..20", "", ""},  // cellular mobile telephone identifier
    {"8003", 0, "N14/zero/mod10 ?X..16", "", ""},  // GRAI
    {"8004", 0, "X..30/key", "", ""},  // GIAI
    {"8005", 0, "N6", "01 02", "395n"},  // price per unit of measure
    {"8006", 0, "N14/mod10 N4/pieces", "", "01 255 37 8026"},  // ITIP
    {"8007", 0, "X..34/iban", "415", ""},  // IBAN
    {"8008", 0, "N8/datehour ?N..4/minsec", "01 02", ""},  // production date and time
    {"8009", 0, "X..50", "00 01", ""},  // optically readable sensor indicator
    {"8010", 0, "Y..30/key", "", ""},  // CPID
    {"8011", 0, "N..12/nozero", "8010", ""},  // CPID serial number
    {"8012", 0, "X..20", "01 8006", ""},  // software version
    {"8013", 0, "X..25/pair/key", "", ""},  // GMN
    {"8014", 0, "X..25/pair/key", "01", ""},  // MUDI
    {"8017", 0, "N18/mod10", "", "8018"},  // GSRN of a provider
    {"8018", 0, "N18/mod10", "", "8017"},  // GSRN of a recipient
    {"8019", 0, "N..10", "8017 8018", ""},  // service relation instance number
    {"8020", 0, "X..25", "415", "255"},  // payment slip reference number
    {"8026", 0, "N14/mod10 N4/pieces", "37", "02 255 8006"},  // ITIP of contained trade items
    {"8030", 0, "Z..90", "00 01+21 253 255 8003 8004 8006+21 8010+8011 8017 8018", ""},  // digital signature
    {"8040", 0, "N15", "01+21", ""},
    {"8041", 0, "N15", "01+21+8040", ""},
    {"8042", 0, "N32..33", "01+21+8040", ""},
    {"8043", 0, "N18..20", "01+21+8040", ""},
    {"8110", 0, "X..70", "", ""},  // North American coupon code
    {"8111", 0, "N4", "255", "390n 394n"},  // loyalty points of a coupon
    {"8112", 0, "X..70", "", ""},  // paperless coupon code
    {"8200", 0, "X..70", "01", ""},  // extended packaging URL
    {"90", 0, "X..30", "", ""},  // information agreed between trading partners
    {"91", 0, "X..90", "", ""},  // company internal information
    {"92", 0, "X..90", "", ""},  // company internal information
    {"93", 0, "X..90", "", ""},  // company internal information
    {"94", 0, "X..90", "", ""},  // company internal information
    {"95", 0, "X..90", "", ""},  // company internal information
    {"96", 0, "X..90", "", ""},  // company internal information
    {"97", 0, "X..90", "", ""},  // company internal information
    {"98", 0, "X..90", "", ""},  // company internal information
    {"99", 0, "X..90", "", ""},  // company internal information
};
static_assert(std::size(Rows) == 214);

// ISO 3166-1 numeric country codes, each followed by a space.
constexpr std::string_view CountryCodes =
    "004 008 010 012 016 020 024 028 031 032 036 040 044 048 050 051 052 056 060 064 068 070 072 074 "
    "076 084 086 090 092 096 100 104 108 112 116 120 124 132 136 140 144 148 152 156 158 162 166 170 "
    "174 175 178 180 184 188 191 192 196 203 204 208 212 214 218 222 226 231 232 233 234 238 239 242 "
    "246 248 250 254 258 260 262 266 268 270 275 276 288 292 296 300 304 308 312 316 320 324 328 332 "
    "334 336 340 344 348 352 356 360 364 368 372 376 380 384 388 392 398 400 404 408 410 414 417 418 "
    "422 426 428 430 434 438 440 442 446 450 454 458 462 466 470 474 478 480 484 492 496 498 499 500 "
    "504 508 512 516 520 524 528 531 533 534 535 540 548 554 558 562 566 570 574 578 580 581 583 584 "
    "585 586 591 598 600 604 608 612 616 620 624 626 630 634 638 642 643 646 652 654 659 660 662 663 "
    "666 670 674 678 682 686 688 690 694 702 703 704 705 706 710 716 724 728 729 732 740 744 748 752 "
    "756 760 762 764 768 772 776 780 784 788 792 795 796 798 800 804 807 818 826 831 832 833 834 840 "
    "850 854 858 860 862 876 882 887 894 ";
static_assert(CountryCodes.size() == 249 * 4);

// ISO 3166-1 alpha-2 country codes, each followed by a space.
constexpr std::string_view CountryAlpha2 =
    "AD AE AF AG AI AL AM AO AQ AR AS AT AU AW AX AZ BA BB BD BE BF BG BH BI BJ BL BM BN BO BQ "
    "BR BS BT BV BW BY BZ CA CC CD CF CG CH CI CK CL CM CN CO CR CU CV CW CX CY CZ DE DJ DK DM "
    "DO DZ EC EE EG EH ER ES ET FI FJ FK FM FO FR GA GB GD GE GF GG GH GI GL GM GN GP GQ GR GS "
    "GT GU GW GY HK HM HN HR HT HU ID IE IL IM IN IO IQ IR IS IT JE JM JO JP KE KG KH KI KM KN "
    "KP KR KW KY KZ LA LB LC LI LK LR LS LT LU LV LY MA MC MD ME MF MG MH MK ML MM MN MO MP MQ "
    "MR MS MT MU MV MW MX MY MZ NA NC NE NF NG NI NL NO NP NR NU NZ OM PA PE PF PG PH PK PL PM "
    "PN PR PS PT PW PY QA RE RO RS RU RW SA SB SC SD SE SG SH SI SJ SK SL SM SN SO SR SS ST SV "
    "SX SY SZ TC TD TF TG TH TJ TK TL TM TN TO TR TT TV TW TZ UA UG UM US UY UZ VA VC VE VG VI "
    "VN VU WF WS YE YT ZA ZM ZW ";
static_assert(CountryAlpha2.size() == 249 * 3);

// ISO 4217 numeric currency codes, each followed by a space; 396 (XAD) and 924 (ZWG) are
// the 2024 additions.
constexpr std::string_view CurrencyCodes =
    "008 012 032 036 044 048 050 051 052 060 064 068 072 084 090 096 104 108 116 124 132 136 144 152 "
    "156 170 174 188 191 192 203 208 214 222 230 232 238 242 262 270 292 320 324 328 332 340 344 348 "
    "352 356 360 364 368 376 388 392 396 398 400 404 408 410 414 417 418 422 426 430 434 446 454 458 "
    "462 480 484 496 498 504 512 516 524 532 533 548 554 558 566 578 586 590 598 600 604 608 634 643 "
    "646 654 682 690 694 702 704 706 710 728 748 752 756 760 764 776 780 784 788 800 807 818 826 834 "
    "840 858 860 882 886 901 924 925 926 927 928 929 930 931 932 933 934 936 938 940 941 943 944 946 "
    "947 948 949 950 951 952 953 955 956 957 958 959 960 961 962 963 964 965 967 968 969 970 971 972 "
    "973 975 976 977 978 979 980 981 984 985 986 990 994 997 999 ";
static_assert(CurrencyCodes.size() == 183 * 4);

// Whether a list of codes each followed by a space holds the code.
bool InList(std::string_view list, std::string_view code, std::size_t width) {
  if (code.size() != width) return false;
  for (std::size_t at = 0; at + width <= list.size(); at += width + 1)
    if (list.substr(at, width) == code) return true;
  return false;
}

}  // namespace

std::span<const TGS1AIRow> GS1AIRows() { return Rows; }

const TGS1AIRow* FindGS1AIRow(std::string_view ai) {
  for (const TGS1AIRow& row : Rows) {
    if (row.LastDigitMax == 0) {
      if (ai == row.AI) return &row;
    } else if (ai.size() == row.AI.size() + 1 && ai.substr(0, row.AI.size()) == row.AI && ai.back() >= '0' &&
               ai.back() <= row.LastDigitMax) {
      return &row;
    }
  }
  return nullptr;
}

bool IsISO3166Numeric(std::string_view code) { return InList(CountryCodes, code, 3); }
bool IsISO3166Alpha2(std::string_view code) { return InList(CountryAlpha2, code, 2); }
bool IsISO4217Numeric(std::string_view code) { return InList(CurrencyCodes, code, 3); }

}  // namespace zimbrel
