import { createRouter, type RouterHistory } from "@tanstack/react-router";
import { homeRoute } from "@/features/home/routes";
import { kelasRoute } from "@/features/kelas/routes";
import { pembelajaranRoute } from "@/features/pembelajaran/routes";
import { buku_digitalRoute } from "@/features/buku_digital/routes";
import { modul_ajarRoute } from "@/features/modul_ajar/routes";
import { digiboardRoute } from "@/features/digiboard/routes";
import { rekaman_materiRoute } from "@/features/rekaman_materi/routes";
import { internetRoute } from "@/features/internet/routes";
import { panduanRoute } from "@/features/panduan/routes";
import { pengaturanRoute } from "@/features/pengaturan/routes";
import { presentasiRoute } from "@/features/presentasi/routes";
import { baca_bukuRoute } from "@/features/baca_buku/routes";
import { splashscreenRoute } from "@/features/splash_screen/routes";
import { RouteError } from "@/components/layout/ErrorPanel";
import { NotFound } from "@/components/layout/EmptyScreen";
import { rootRoute } from "./root";
import { dashboardRoute } from "./dashboard";
import { indexHomeRoute } from "./index-route";
import { setShownMatchesSource } from "./search";

export { rootRoute } from "./root";
export { dashboardRoute } from "./dashboard";
export { indexHomeRoute } from "./index-route";

export const routeConfig = rootRoute.addChildren([
  indexHomeRoute,
  dashboardRoute.addChildren([
    homeRoute(dashboardRoute),
    kelasRoute(dashboardRoute),
    pembelajaranRoute(dashboardRoute),
    buku_digitalRoute(dashboardRoute),
    modul_ajarRoute(dashboardRoute),
    digiboardRoute(dashboardRoute),
    rekaman_materiRoute(dashboardRoute),
    internetRoute(dashboardRoute),
    panduanRoute(dashboardRoute),
    pengaturanRoute(dashboardRoute),
  ]),
  presentasiRoute(rootRoute),
  baca_bukuRoute(rootRoute),
  splashscreenRoute(rootRoute),
]);

export function makeRouter(history?: RouterHistory) {
  const built = createRouter({
    routeTree: routeConfig,
    history,
    // Nothing is cached between loads: every load runs every loader again.
    defaultStaleTime: 0,
    defaultPreloadStaleTime: 0,
    defaultGcTime: 0,
    defaultErrorComponent: RouteError,
    defaultNotFoundComponent: NotFound,
  });
  setShownMatchesSource(() => built.state.matches);
  return built;
}

export const router = makeRouter();
export default router;

declare module "@tanstack/react-router" {
  interface Register {
    router: typeof router;
  }
}

export type { AllPathType } from "./route-types";
