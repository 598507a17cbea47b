// Resource ids of the figra_control feature.
#pragma once
