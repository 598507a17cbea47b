// Resource ids of the info feature.
#pragma once
