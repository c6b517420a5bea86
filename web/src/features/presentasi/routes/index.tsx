import { createRoute, lazyRouteComponent } from "@tanstack/react-router";
import type { RootRoute } from "@/routes/root";
import { RouteError } from "@/components/layout/ErrorPanel";
import { getDatabase } from "@/shared";
import { selectInPresentation } from "../helper/presentasi-query";

// The page's code (the player and the document viewer) loads when a chapter is first presented;
// the loader waits for it beside the chapter's rows.
const PresentasiMainLayout = lazyRouteComponent(
  () => import("../layout/presentasi-main.layout"),
  "PresentasiMainLayout",
);

export function presentasiRoute(parent: RootRoute) {
  const route = createRoute({
    getParentRoute: () => parent,
    path: "presentasi/$kelas_id/$pelajaran_id/$bab_id",
    beforeLoad: () => {
      document.getElementById("scroll")?.scrollTo({ top: 0 });
    },
    loader: async ({ params }) => {
      const [data] = await Promise.all([
        getDatabase().then(selectInPresentation(params)),
        PresentasiMainLayout.preload?.(),
      ]);
      return data;
    },
    component: () => <PresentasiMainLayout data={route.useLoaderData()} />,
    // A chapter that cannot be presented leads back to the catalogue, as the page's own back button.
    errorComponent: (props) => <RouteError {...props} backTo="/dashboard/pembelajaran" />,
  });
  return route;
}
