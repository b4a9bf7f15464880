// Resource ids of the mark-up canvas tests; the resource script includes this file too.
#ifndef LUMISECT_TESTS_MARKUP_TEST_IDS_H
#define LUMISECT_TESTS_MARKUP_TEST_IDS_H

// 4 x 2 pixels: the left half red, the right half magenta.
#define IDB_MARKUP_TEST 201

#endif
