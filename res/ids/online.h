// Resource ids of the online feature.
#pragma once
