// Resource ids of the mapple feature.
#pragma once
