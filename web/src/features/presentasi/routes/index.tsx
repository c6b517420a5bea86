import { createRoute } from "@tanstack/react-router";
import type { RootRoute } from "@/routes/root";
import { getDatabase } from "@/shared";
import { NoSideBarLayout } from "@/components/layout/NoSideBarLayout";
import { EmptyScreen } from "@/components/layout/EmptyScreen";

export function presentasiRoute(parent: RootRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "presentasi/$kelas_id/$pelajaran_id/$bab_id",
    beforeLoad: () => {
      document.getElementById("scroll")?.scrollTo({ top: 0 });
    },
    loader: async () => ({ db: await getDatabase() }),
    component: () => (
      <NoSideBarLayout id="scroll">
        <div className="pt-[2rem]">
          <EmptyScreen breadcrumbs={["Lumevo", "Presentasi"]} title="Presentasi" />
        </div>
      </NoSideBarLayout>
    ),
  });
}
