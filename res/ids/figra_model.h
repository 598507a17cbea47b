// Resource ids of the figra_model feature.
#pragma once
