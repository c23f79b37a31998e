/*
 * Each call allocates a new link object and hands it out as a raw pointer.
 */
#include "QNFTlib/drivers/MymainCPLD_fake.h"

#include "QNFTlib/drivers/Myfplink_fake.h"

CHfplinkR7* MymainCPLD_fake::createFplink() { return new Myfplink_fake; }
