/*
 * The fake link refuses raw I2C writes instead of reporting success.
 */
#include "QNFTlib/drivers/Myfplink_fake.h"

#include "QNFTlib/drivers/CHdriverErrors.h"

int Myfplink_fake::i2cWrite(int, const uint8_t*, int) { return kFplinkNoI2c; }
