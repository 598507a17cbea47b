// Resource ids of the figra_draw feature.
#pragma once
