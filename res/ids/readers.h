// Resource ids of the readers feature.
#pragma once
