import { createRoute } from "@tanstack/react-router";
import type { RootRoute } from "@/routes/root";
import { RouteError } from "@/components/layout/ErrorPanel";
import { getDatabase } from "@/shared";
import { selectInPresentation } from "../helper/presentasi-query";
import { PresentasiMainLayout } from "../layout/presentasi-main.layout";

export function presentasiRoute(parent: RootRoute) {
  const route = createRoute({
    getParentRoute: () => parent,
    path: "presentasi/$kelas_id/$pelajaran_id/$bab_id",
    beforeLoad: () => {
      document.getElementById("scroll")?.scrollTo({ top: 0 });
    },
    loader: async ({ params }) => selectInPresentation(params)(await getDatabase()),
    component: () => <PresentasiMainLayout data={route.useLoaderData()} />,
    // A chapter that cannot be presented leads back to the catalogue, as the page's own back button.
    errorComponent: (props) => <RouteError {...props} backTo="/dashboard/pembelajaran" />,
  });
  return route;
}
