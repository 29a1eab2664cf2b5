// model/blocks/BlockRecord.h
#pragma once
// Block records in a worksheet's model-file section.

// Lets worksheets read 'BLOK' records as library blocks; the model file reader calls it
// before it reads.
void InstallBlockRecords();
