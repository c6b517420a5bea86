import { createRoute, lazyRouteComponent } from "@tanstack/react-router";
import type { RootRoute } from "@/routes/root";
import { NoSideBarLayout } from "@/components/layout/NoSideBarLayout";
import { RouteError } from "@/components/layout/ErrorPanel";
import { openedBookUrl } from "@/features/buku_digital";

const BacaBukuLayout = lazyRouteComponent(() => import("../layout/baca_buku.layout"), "BacaBukuLayout");

export function baca_bukuRoute(parent: RootRoute) {
  const route = createRoute({
    getParentRoute: () => parent,
    path: "read-book/$id",
    loader: async ({ params }) => {
      const [src] = await Promise.all([openedBookUrl(params.id), BacaBukuLayout.preload?.()]);
      return { src };
    },
    // A book that cannot be read leads back to the books, as the reader's own back button.
    errorComponent: (props) => <RouteError {...props} backTo="/dashboard/buku-digital" />,
    component: function BacaBuku() {
      const { src } = route.useLoaderData();
      return (
        <NoSideBarLayout>
          <BacaBukuLayout src={src} />
        </NoSideBarLayout>
      );
    },
  });
  return route;
}
