import { createRoute, Outlet, useRouter, type ErrorComponentProps } from "@tanstack/react-router";
import { DashboardLayout } from "@/components/layout/DashboardLayout";
import { ErrorPanel } from "@/components/layout/ErrorPanel";
import { Button } from "@/components/common/Button";
import { rootRoute } from "./root";
import { carrySearch, isBoolean, searchValidator } from "./search";
import { errorText, runDashboardLoads, takeFirstDashboardLoads } from "./dashboard-loads";
import { logError } from "@/shell";

export type DashboardSearch = { full?: boolean };

export const dashboardRoute = createRoute({
  getParentRoute: () => rootRoute,
  path: "dashboard",
  validateSearch: searchValidator<DashboardSearch>("/dashboard", { full: isBoolean }),
  search: { middlewares: [carrySearch<DashboardSearch>(["full"])] },
  beforeLoad: async () => {
    try {
      await (takeFirstDashboardLoads() ?? runDashboardLoads());
    } catch (error) {
      console.error(error);
      void logError(`!==== dashboard load failed: ${errorText(error)} ====!`);
      throw error;
    }
  },
  component: DashboardScreen,
  errorComponent: DashboardError,
});

function DashboardScreen() {
  const { full } = dashboardRoute.useSearch();
  return (
    <DashboardLayout full={full}>
      <Outlet />
    </DashboardLayout>
  );
}

/** A failed dashboard load keeps the frame and offers a retry instead of a blank window. */
function DashboardError({ error }: ErrorComponentProps) {
  const router = useRouter();
  return (
    <DashboardLayout>
      <ErrorPanel message={errorText(error)}>
        <Button size="small" className="mt-[1.5rem]" onClick={() => void router.invalidate()}>
          Coba lagi
        </Button>
      </ErrorPanel>
    </DashboardLayout>
  );
}

export type DashboardRoute = typeof dashboardRoute;
