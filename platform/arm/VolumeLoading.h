// U-Boot's LoadImage knows nothing of firmware volumes.
#pragma once

// Puts a step in front of it that fetches the image from a volume, and records where the image came from.
void LoadImagesFromVolumesToo();
